// Background work owned by a page. Every coroutine a page starts (a connect, an upload, a
// reset an RPC waits for) runs on the page's executor: once the page closes, that executor
// drops whatever it is handed, so no task resumes into a page that is gone, and the tasks
// still waiting are cancelled. Work that must reach the mouse whatever the page does (the
// context's writes) runs on the loop itself and is only waited for here.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/execution.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/require.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "async/pending_operation.h"

namespace kt::views {

// An executor that runs what it is handed only while its gate is open; afterwards the
// function is destroyed unrun (a coroutine handed to it is destroyed with it).
template <class Inner>
class GatedExecutor {
 public:
  GatedExecutor(Inner inner, std::shared_ptr<const bool> open) : inner_(std::move(inner)), open_(std::move(open)) {}

  template <class Property>
  auto query(const Property& p) const -> decltype(boost::asio::query(std::declval<const Inner&>(), p)) {
    return boost::asio::query(inner_, p);
  }
  template <class Property>
  auto require(const Property& p) const
      -> GatedExecutor<std::decay_t<decltype(boost::asio::require(std::declval<const Inner&>(), p))>> {
    return {boost::asio::require(inner_, p), open_};
  }
  template <class Property>
  auto prefer(const Property& p) const
      -> GatedExecutor<std::decay_t<decltype(boost::asio::prefer(std::declval<const Inner&>(), p))>> {
    return {boost::asio::prefer(inner_, p), open_};
  }

  template <class Function>
  void execute(Function&& f) const {
    inner_.execute([open = open_, f = std::forward<Function>(f)]() mutable {
      if (*open) std::move(f)();
    });
  }

  friend bool operator==(const GatedExecutor& a, const GatedExecutor& b) noexcept {
    return a.inner_ == b.inner_ && a.open_ == b.open_;
  }
  friend bool operator!=(const GatedExecutor& a, const GatedExecutor& b) noexcept { return !(a == b); }

 private:
  template <class>
  friend class GatedExecutor;
  Inner inner_;
  std::shared_ptr<const bool> open_;
};

// Thrown to whoever waits (`run`) for a task of a page that closed before it ended.
struct PageClosed : std::runtime_error {
  PageClosed() : std::runtime_error("the page closed before its work ended") {}
};

class PageTasks {
 public:
  explicit PageTasks(boost::asio::io_context& io);
  // Closes: see `close`.
  ~PageTasks();
  PageTasks(const PageTasks&) = delete;
  PageTasks& operator=(const PageTasks&) = delete;

  // The executor of the page's tasks, for work that belongs to the page (timers included).
  boost::asio::any_io_executor executor() const;

  // Starts `work` on the page's executor. A failure is logged with `what` (a cancellation
  // by the page closing is not a failure). After `close` nothing starts.
  void spawn(boost::asio::awaitable<void> work, std::string what);

  // Runs `work` as a task of the page and waits for it from elsewhere (an RPC of the
  // session): its result or exception, or PageClosed when the page closes first.
  template <class T>
  boost::asio::awaitable<T> run(boost::asio::awaitable<T> work);
  boost::asio::awaitable<void> run(boost::asio::awaitable<void> work);

  // Nothing of the page runs from now on: the gate shuts, the tasks still waiting are
  // cancelled, and whoever waits in `run` gets PageClosed.
  void close();
  bool closed() const { return !*open_; }

 private:
  using Waiter = std::shared_ptr<device::PendingOperation>;
  // Starts `work`; `then` receives its outcome, unless the page closed first (then `waiter`,
  // when given, finishes with PageClosed).
  template <class T, class Then>
  void start(boost::asio::awaitable<T> work, Waiter waiter, Then then);
  // Cancellation shared by the task's completion (whose slot it serves as long as the task
  // exists) and the list that `close` cancels.
  std::shared_ptr<boost::asio::cancellation_signal> enter(Waiter waiter, std::uint64_t& id);
  void leave(std::uint64_t id);

  boost::asio::io_context& io_;
  std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
  struct Running {
    std::shared_ptr<boost::asio::cancellation_signal> cancel;
    Waiter waiter;
  };
  std::map<std::uint64_t, Running> running_;
  std::uint64_t nextId_ = 1;
};

template <class T, class Then>
void PageTasks::start(boost::asio::awaitable<T> work, Waiter waiter, Then then) {
  if (closed()) {
    if (waiter) waiter->finish(std::make_exception_ptr(PageClosed()));
    return;
  }
  std::uint64_t id = 0;
  auto signal = enter(std::move(waiter), id);
  auto slot = signal->slot();
  // The completion runs on the page's executor, so only while the page is open.
  boost::asio::co_spawn(
      executor(), std::move(work),
      boost::asio::bind_cancellation_slot(slot, [this, id, signal, then = std::move(then)](auto... outcome) mutable {
        leave(id);
        then(std::move(outcome)...);
      }));
}

template <class T>
boost::asio::awaitable<T> PageTasks::run(boost::asio::awaitable<T> work) {
  auto done = std::make_shared<device::PendingOperation>();
  auto result = std::make_shared<std::optional<T>>();
  start(std::move(work), done, [done, result](std::exception_ptr error, T value) {
    if (!error) *result = std::move(value);
    done->finish(error);
  });
  co_await done->wait();
  co_return std::move(**result);
}

// Runs `work` on the loop itself, where it runs to its end whatever happens to the page
// that started it (a macro upload never stops halfway), and waits for its result.
template <class T>
boost::asio::awaitable<T> runToEnd(boost::asio::io_context& io, boost::asio::awaitable<T> work) {
  auto done = std::make_shared<device::PendingOperation>();
  auto result = std::make_shared<std::optional<T>>();
  boost::asio::co_spawn(io, std::move(work), [done, result](std::exception_ptr error, T value) {
    if (!error) *result = std::move(value);
    done->finish(error);
  });
  co_await done->wait();
  co_return std::move(**result);
}

}  // namespace kt::views
