// Draws the core's notices, grouped by where they show.
import { closeNotice, notices, type ShownNotice } from "../lib/notices";

function NoticeItem({ notice }: { notice: ShownNotice }) {
  return (
    <div class={`notice notice-${notice.status}`} role={notice.status === "error" ? "alert" : "status"}>
      <div class="notice-text">
        {notice.title && <p class="notice-title">{notice.title}</p>}
        {notice.description && <p class="notice-description">{notice.description}</p>}
      </div>
      {notice.closable && (
        <button type="button" class="notice-close" aria-label="Close" onClick={() => closeNotice(notice.id)}>
          ×
        </button>
      )}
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
        <div class={`notices notices-${position}`} key={position}>
          {list.map((notice) => (
            <NoticeItem key={notice.id} notice={notice} />
          ))}
        </div>
      ))}
    </>
  );
}
