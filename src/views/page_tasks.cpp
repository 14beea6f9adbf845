#include "views/page_tasks.h"

#include "base/console.h"

namespace kt::views {

namespace asio = boost::asio;

PageTasks::PageTasks(asio::io_context& io) : io_(io) {}

PageTasks::~PageTasks() { close(); }

asio::any_io_executor PageTasks::executor() const {
  return GatedExecutor<asio::io_context::executor_type>(io_.get_executor(), open_);
}

std::shared_ptr<asio::cancellation_signal> PageTasks::enter(Waiter waiter, std::uint64_t& id) {
  id = nextId_++;
  auto signal = std::make_shared<asio::cancellation_signal>();
  running_.emplace(id, Running{signal, std::move(waiter)});
  return signal;
}

void PageTasks::leave(std::uint64_t id) { running_.erase(id); }

void PageTasks::spawn(asio::awaitable<void> work, std::string what) {
  start(std::move(work), nullptr, [what = std::move(what)](std::exception_ptr error) {
    if (!error) return;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) { logError(what + " failed: " + e.what()); }
  });
}

asio::awaitable<void> PageTasks::run(asio::awaitable<void> work) {
  auto done = std::make_shared<device::PendingOperation>();
  start(std::move(work), done, [done](std::exception_ptr error) { done->finish(error); });
  co_await done->wait();
}

void PageTasks::close() {
  if (closed()) return;
  auto running = std::move(running_);
  running_.clear();
  // A task's cancellation reaches it through its own executor: on the loop's thread (where
  // pages close) at once, while the gate is still open. What it cancels (a timer's wait)
  // completes later, and that completion is dropped.
  for (auto& [id, task] : running) task.cancel->emit(asio::cancellation_type::terminal);
  *open_ = false;
  for (auto& [id, task] : running)
    if (task.waiter) task.waiter->finish(std::make_exception_ptr(PageClosed()));
}

}  // namespace kt::views
