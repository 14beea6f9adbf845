#include "hid/hid_connection_monitor.h"

#include <algorithm>

namespace kt::device {

HidConnectionMonitor::HidConnectionMonitor(HidService* service) : service_(service) {}

HidConnectionMonitor::~HidConnectionMonitor() {
  if (service_)
    for (int id : subscriptions_) service_->removeEventCallback(id);
}

void HidConnectionMonitor::startMonitoring() {
  shouldMonitor_ = true;
  if (!service_ || !subscriptions_.empty()) return;
  subscriptions_.push_back(service_->onConnect([this](HidDevicePtr device) { onConnect(device); }));
  subscriptions_.push_back(service_->onDisconnect([this](HidDevicePtr device) { onDisconnect(device); }));
}

void HidConnectionMonitor::stopMonitoring() { shouldMonitor_ = false; }

std::vector<MonitorCallback>* HidConnectionMonitor::listeners(std::string_view event) {
  if (event == "connect") return &connect_;
  if (event == "remove") return &remove_;
  return nullptr;
}

bool HidConnectionMonitor::on(std::string_view event, MonitorCallback callback) {
  auto* list = listeners(event);
  if (!list || !callback) return false;
  list->push_back(std::move(callback));
  return true;
}

bool HidConnectionMonitor::off(std::string_view event, const MonitorCallback& callback) {
  auto* list = listeners(event);
  if (!list) return false;
  std::erase(*list, callback);
  return true;
}

void HidConnectionMonitor::onConnect(const HidDevicePtr& device) { call(connect_, device); }
void HidConnectionMonitor::onDisconnect(const HidDevicePtr& device) { call(remove_, device); }

void HidConnectionMonitor::call(std::vector<MonitorCallback>& list, const HidDevicePtr& device) {
  if (!shouldMonitor_) return;
  // A callback may register or remove callbacks (a page leaving); run over a snapshot.
  auto snapshot = list;
  for (const auto& callback : snapshot) (*callback)(device);
}

}  // namespace kt::device
