// What the pages say about a granted mouse this user may not open: the node, and the fix this
// machine needs (the core tells whether the package's rule is installed).
import { t } from "../lib/i18n";
import type { AccessDenied } from "../lib/view-states";

// The rule, once udev applies it again, is seen by the program: no restart.
const APPLY_RULE = "sudo udevadm trigger --subsystem-match=hidraw --action=change";

// What this machine needs: the installed rule applied to the node, or the rule to install.
function AccessFix({ denied }: { denied: AccessDenied }) {
  if (denied.installedRule !== null)
    return (
      <>
        <p>{t("accessDeniedApply", { rule: denied.installedRule })}</p>
        <pre>{APPLY_RULE}</pre>
      </>
    );
  if (!denied.rule) return <p>{t("accessDeniedNoRule")}</p>;
  return (
    <>
      <p>{t("accessDeniedFix")}</p>
      <pre>{denied.rule.trimEnd()}</pre>
    </>
  );
}

// A granted mouse this user may not open: what is wrong and how to allow it. The home screen
// shows one per such mouse, and the device page shows it in place of the mouse's views.
export function AccessDeniedNotice({ name, denied, id }: { name: string; denied: AccessDenied; id?: string }) {
  return (
    <section class="access-denied" role="alert" id={id} tabIndex={-1}>
      <h2>{t("accessDeniedTitle", { name })}</h2>
      <p>{t("accessDeniedText", { node: denied.node })}</p>
      <AccessFix denied={denied} />
    </section>
  );
}
