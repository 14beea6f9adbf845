// The applications a profile follows: the ones named, naming one from the windows open now or
// by typing its identity, and removing one. The core keeps the rules and checks every name.
import { useRef, useState } from "preact/hooks";
import { t } from "../lib/i18n";
import { useModalDialog } from "../lib/modal-dialog";
import { rpc } from "../lib/rpc-client";
import { useViewState } from "../lib/view-state";
import "./apps-dialog.css";

// The core refuses longer names with its own message; the field stops a little past it.
const MAX_TYPED = 160;

function report(what: string) {
  return (error: unknown) => console.error(`apps: ${what} failed`, error);
}

function sameApp(a: string, b: string) {
  return a.toLowerCase() === b.toLowerCase();
}

export function AppsDialog({ position, name, onClose }: { position: number | null; name: string; onClose: () => void }) {
  const state = useViewState("apps");
  const [typed, setTyped] = useState("");
  const [error, setError] = useState<string | null>(null);
  const ref = useModalDialog(position !== null, onClose);
  const lastPosition = useRef<number | null>(null);
  if (position !== lastPosition.current) {
    lastPosition.current = position;
    setTyped("");
    setError(null);
  }
  const named = position !== null ? (state?.rules[position] ?? []) : [];
  const everyNamed = (state?.rules ?? []).flat();
  const openToAdd = (state?.openApps ?? []).filter((app) => !everyNamed.some((n) => sameApp(n, app)));
  // The desktop's picture of an open application; only an image travels as one.
  const iconOf = (app: string) => {
    const icon = state?.openAppIcons[state.openApps.indexOf(app)] ?? "";
    return icon.startsWith("data:image/") ? icon : "";
  };

  const add = async (app: string) => {
    if (position === null) return;
    const answer = await rpc().call("apps.add", { position, app });
    setError(answer.error);
    if (!answer.error && app === typed) setTyped("");
  };
  const remove = (app: string) => {
    if (position === null) return;
    rpc().call("apps.remove", { position, app }).catch(report("removing"));
  };

  return (
    <dialog ref={ref} class="profile-dialog apps-dialog" aria-labelledby="apps-title" aria-describedby="apps-tip">
      {position !== null && (
        <>
          <header class="profile-dialog-header">
            <h2 id="apps-title">{t("appsTitle", { name })}</h2>
            <button type="button" class="dialog-close" aria-label={t("appsDone")} onClick={onClose}>
              ×
            </button>
          </header>
          <div class="profile-dialog-body apps-body">
            <p id="apps-tip" class="apps-tip">
              {t("appsTip")}
            </p>
            {named.length === 0 ? (
              <p class="apps-empty">{t("appsNone")}</p>
            ) : (
              <ul class="apps-named" aria-labelledby="apps-title">
                {named.map((app) => (
                  <li key={app} class="apps-named-row">
                    <span class="apps-name" title={app}>
                      {app}
                    </span>
                    <button
                      type="button"
                      class="apps-remove"
                      aria-label={t("appsRemove", { app })}
                      title={t("appsRemove", { app })}
                      onClick={() => remove(app)}
                    >
                      ×
                    </button>
                  </li>
                ))}
              </ul>
            )}
            <form
              class="apps-type"
              onSubmit={(event) => {
                event.preventDefault();
                void add(typed).catch(report("adding"));
              }}
            >
              <label for="apps-field">{t("appsTypeLabel")}</label>
              <div class="apps-type-row">
                <input
                  id="apps-field"
                  type="text"
                  autofocus
                  value={typed}
                  maxLength={MAX_TYPED}
                  placeholder={t("appsTypePlaceholder")}
                  aria-invalid={!!error}
                  aria-describedby="apps-error"
                  onInput={(event) => (setTyped((event.target as HTMLInputElement).value), setError(null))}
                />
                <button type="submit" class="button-primary apps-add">
                  {t("appsAdd")}
                </button>
              </div>
              <p id="apps-error" class="name-error" role="alert">
                {error ?? ""}
              </p>
            </form>
            <h3 class="apps-open-title">{t("appsOpenWindows")}</h3>
            {openToAdd.length === 0 ? (
              <p class="apps-empty">{t("appsNoOpenWindows")}</p>
            ) : (
              <ul class="apps-open">
                {openToAdd.map((app) => (
                  <li key={app}>
                    <button type="button" class="apps-open-button" title={app} onClick={() => void add(app).catch(report("adding"))}>
                      <span aria-hidden="true">+</span> {iconOf(app) ? <img class="apps-open-icon" src={iconOf(app)} alt="" /> : null}
                      {app}
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </div>
          <footer class="profile-dialog-footer">
            <button type="button" class="button-outline" onClick={onClose}>
              {t("appsDone")}
            </button>
          </footer>
        </>
      )}
    </dialog>
  );
}
