// A one-shot operation that several coroutines can wait for, finished once with success or
// an error (the open of a device that every write waits for).
#pragma once

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <memory>
#include <vector>

namespace kt::device {

namespace asio = boost::asio;

class PendingOperation {
 public:
  static std::shared_ptr<PendingOperation> finished() {
    auto op = std::make_shared<PendingOperation>();
    op->done_ = true;
    return op;
  }

  bool done() const { return done_; }

  // Completes every waiter on its own executor; later waits complete at once.
  void finish(std::exception_ptr error) {
    if (done_) return;
    done_ = true;
    error_ = error;
    auto waiters = std::move(waiters_);
    for (auto& [ex, w] : waiters) asio::post(ex, [w = std::move(w), error]() mutable { std::move(w)(error); });
  }

  // Waits for the operation; rethrows its error.
  asio::awaitable<void> wait() {
    if (done_) {
      if (error_) std::rethrow_exception(error_);
      co_return;
    }
    co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr)>(
        [this](auto handler) {
          auto ex = asio::get_associated_executor(handler);
          waiters_.emplace_back(ex, std::move(handler));
        },
        asio::use_awaitable);
  }

 private:
  bool done_ = false;
  std::exception_ptr error_;
  std::vector<std::pair<asio::any_io_executor, asio::any_completion_handler<void(std::exception_ptr)>>> waiters_;
};

}  // namespace kt::device
