#include "shell/service_socket.h"

namespace kt::shell {

// Windows has no user runtime folder for a socket of this kind: `watch` and `battery` read
// the mouse themselves there.
std::optional<std::filesystem::path> serviceSocketPath() { return std::nullopt; }

struct ServiceSocket::State {};

ServiceSocket::ServiceSocket(AppCore&, views::ServiceEvents&) {}
ServiceSocket::~ServiceSocket() = default;
bool ServiceSocket::start() { return false; }

bool askRunningProgram(const std::string&, const std::function<void(const std::string&)>&) { return false; }
FollowerHold::FollowerHold() = default;
FollowerHold::~FollowerHold() = default;
void tellRunningProgram(const context::MouseNews&, const std::filesystem::path&) {}

}  // namespace kt::shell
