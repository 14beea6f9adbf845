// Draws the core's notices, grouped by where they show. Each group is a manual popover, so it
// sits in the top layer above an open modal dialog (a notice often reports what a dialog did).
import { useLayoutEffect, useRef } from "preact/hooks";
import { t } from "../lib/i18n";
import { closeNotice, notices, type ShownNotice } from "../lib/notices";

function NoticeItem({ notice }: { notice: ShownNotice }) {
  return (
    <div class={`notice notice-${notice.status}`} role={notice.status === "error" ? "alert" : "status"}>
      <div class="notice-text">
        {notice.title && <p class="notice-title">{notice.title}</p>}
        {notice.description && <p class="notice-description">{notice.description}</p>}
      </div>
      {notice.closable && (
        <button type="button" class="notice-close" aria-label={t("noticeClose")} onClick={() => closeNotice(notice.id)}>
          ×
        </button>
      )}
    </div>
  );
}

function NoticeGroup({ position, list }: { position: string; list: ShownNotice[] }) {
  const ref = useRef<HTMLDivElement>(null);
  const newest = list[list.length - 1]?.id;
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || typeof element.showPopover !== "function") return;
    // Shown again on every new notice: that lifts it above a dialog opened since.
    if (element.matches(":popover-open")) element.hidePopover();
    element.showPopover();
  }, [newest]);
  return (
    <div ref={ref} class={`notices notices-${position}`} popover="manual">
      {list.map((notice) => (
        <NoticeItem key={notice.id} notice={notice} />
      ))}
    </div>
  );
}

export function NoticeHost() {
  const byPosition = new Map<string, ShownNotice[]>();
  for (const notice of notices.value) {
    const list = byPosition.get(notice.position) ?? [];
    list.push(notice);
    byPosition.set(notice.position, list);
  }
  return (
    <>
      {[...byPosition].map(([position, list]) => (
        <NoticeGroup key={position} position={position} list={list} />
      ))}
    </>
  );
}
