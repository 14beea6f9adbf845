// The performance tab: sleep time, wheel direction, wake-up method and report rate, each
// written to the mouse by the core as soon as it is chosen.
import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";
import { useCtx } from "../lib/device-context";
import { t } from "../lib/i18n";
import { rpc } from "../lib/rpc-client";
import type { PerfMethods } from "../lib/rpc-types";
import type { SettingChoice } from "../lib/view-states";
import { useViewState } from "../lib/view-state";
import { useEntrance } from "../frame/entrance";
import { isTabShown } from "../frame/tabs";
import "./settings.css";

type ChoiceMethod = "perf.setScrollDirection" | "perf.setWakeUp" | "perf.setReportRate";

function call<M extends keyof PerfMethods>(method: M, params: PerfMethods[M]["params"]) {
  rpc()
    .call(method, params)
    .catch((error: unknown) => console.error(`perf: ${method} failed`, error));
}

function SettingCard({
  id,
  title,
  description,
  shown,
  children,
}: {
  id: string;
  title: string;
  description: string;
  shown: boolean;
  children: ComponentChildren;
}) {
  const { elementRef } = useEntrance("content", { trigger: shown });
  return (
    <section ref={elementRef} class="perf-card" aria-labelledby={`${id}-title`}>
      <h3 id={`${id}-title`} class="perf-card-title">
        {title}
      </h3>
      <p class="perf-card-description">{description}</p>
      {children}
    </section>
  );
}

// `spaced`: the labels keep 8 px more from their buttons (the wake-up method).
function Choices({
  name,
  labelledBy,
  value,
  choices,
  method,
  spaced = false,
}: {
  name: string;
  labelledBy: string;
  value: number;
  choices: SettingChoice[];
  method: ChoiceMethod;
  spaced?: boolean;
}) {
  return (
    <div class={spaced ? "perf-choices spaced" : "perf-choices"} role="radiogroup" aria-labelledby={labelledBy}>
      {choices.map((choice) => (
        <label class="perf-choice" key={choice.value}>
          <input type="radio" name={name} checked={value === choice.value} onChange={() => call(method, { value: choice.value })} />
          <span>{choice.textKey ? t(choice.textKey) : choice.word}</span>
        </label>
      ))}
    </div>
  );
}

// The slider's first minute, never sleeping; its end is the state's.
const SLEEP_MIN = 0;

export function PerformanceView() {
  const ctx = useCtx();
  const state = useViewState("perf");
  const shown = isTabShown(ctx?.currentTab, "mouseconfig");
  // The minutes while the slider is dragged; the core hears of them on release.
  const [dragged, setDragged] = useState<number | null>(null);
  if (!state) return <div class="perf-view" data-tab-content="mouseconfig" />;
  const minutes = dragged ?? state.sleepMinutes;
  const neverSleep = dragged !== null ? dragged === 0 : state.neverSleep;
  return (
    <div class="perf-view" data-tab-content="mouseconfig">
      <div class="perf-column">
        <SettingCard id="perf-sleep" title={`${t("sleepSetting")}（${t("minute")}）`} description={t("sleepTip")} shown={shown}>
          <div class="perf-sleep-row">
            <div class="perf-sleep-slider">
              {/* The ends say what the slider spans; 0 is never sleeping. */}
              <span class="perf-sleep-end" aria-hidden="true">
                {SLEEP_MIN}
              </span>
              <input
                type="range"
                min={SLEEP_MIN}
                max={state.sleepMaxMinutes}
                step={1}
                value={minutes}
                aria-labelledby="perf-sleep-title"
                style={{ "--fill": `${(minutes / state.sleepMaxMinutes) * 100}%` }}
                onInput={(event) => setDragged(Number((event.target as HTMLInputElement).value))}
                onChange={(event) => {
                  call("perf.releaseSleep", { minutes: Number((event.target as HTMLInputElement).value) });
                  setDragged(null);
                }}
              />
              <span class="perf-sleep-end" aria-hidden="true">
                {state.sleepMaxMinutes}
              </span>
              <span class="perf-sleep-minutes">
                {minutes} {t("minute")}
              </span>
            </div>
            <label class="perf-never-sleep">
              <input
                type="checkbox"
                checked={neverSleep}
                onChange={(event) => call("perf.setNeverSleep", { on: (event.target as HTMLInputElement).checked })}
              />
              <span>{t("neverSleep")}</span>
            </label>
          </div>
        </SettingCard>
        <SettingCard id="perf-scroll" title={t("rollerDirection")} description={t("rollerDirectionTip")} shown={shown}>
          <Choices
            name="perf-scroll"
            labelledBy="perf-scroll-title"
            value={state.scrollDirection}
            method="perf.setScrollDirection"
            choices={state.scrollChoices}
          />
        </SettingCard>
      </div>
      <div class="perf-column">
        <SettingCard id="perf-wake" title={t("wakeUp")} description={t("wakeUpTip")} shown={shown}>
          <Choices name="perf-wake" labelledBy="perf-wake-title" value={state.wakeUp} method="perf.setWakeUp" spaced choices={state.wakeChoices} />
        </SettingCard>
        <SettingCard id="perf-rate" title={`${t("pollingRateSetting")}（Hz）`} description={t("pollingTip")} shown={shown}>
          {state.wired ? (
            <div class="perf-choices" role="radiogroup" aria-labelledby="perf-rate-title">
              <label class="perf-choice">
                {/* On its cable the mouse always runs at 1000 Hz: nothing to write. */}
                <input type="radio" name="perf-rate" checked readOnly />
                <span>1000</span>
              </label>
              <p class="perf-wired-note">{t("perfWiredRate")}</p>
            </div>
          ) : (
            <Choices name="perf-rate" labelledBy="perf-rate-title" value={state.reportRate} method="perf.setReportRate" choices={state.rateChoices} />
          )}
        </SettingCard>
      </div>
    </div>
  );
}
