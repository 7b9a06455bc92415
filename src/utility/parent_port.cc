/*
 * Runs the parent port over an ipc::Connector. Initialize builds it paused, Start and Pause switch
 * its delivery, and Accept passes incoming messages to the delegate. A connection error leads to
 * CloseConnectorPort, after which posts, starts and pauses do nothing.
 */
#include "src/utility/parent_port.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/main_thread.h"
#include "src/common/utility_ipc/script_service.h"

namespace utility {

ParentPort::ParentPort() = default;

ParentPort::~ParentPort() = default;

void ParentPort::Initialize(ipc::MessagePortDescriptor port) {
  DCHECK_ON_MAIN_THREAD();
  // Cancels the error handler bound for an earlier connector, so that it cannot close the new one.
  weak_factory_.InvalidateWeakPtrs();
  connector_.reset();
  closed_ = false;
  port_ = std::move(port);
  if (!port_.IsValid()) {
    closed_ = true;
    return;
  }
  connector_ = std::make_unique<ipc::Connector>(port_.TakeHandleToEntangle(), utility_ipc::kParentPortConnectorName);
  connector_->PauseIncomingMethodCallProcessing();
  connector_->set_incoming_receiver(this);
  connector_->set_connection_error_handler(base::BindOnce(&ParentPort::CloseConnectorPort, weak_factory_.GetWeakPtr()));
}

void ParentPort::Post(ipc::TransferableMessage message) {
  if (!is_open()) return;
  // This end never sends ports.
  message.ports.clear();
  connector_->Accept(std::move(message));
}

void ParentPort::Start() {
  if (is_open()) connector_->ResumeIncomingMethodCallProcessing();
}

void ParentPort::Pause() {
  if (is_open()) connector_->PauseIncomingMethodCallProcessing();
}

bool ParentPort::Accept(ipc::TransferableMessage& message) {
  // Without a delegate the message is refused, so the delegate must be set before Start.
  return delegate_ && delegate_->OnParentPortMessage(message);
}

void ParentPort::CloseConnectorPort() {
  if (closed_) return;
  closed_ = true;
  // The handle was taken out of port_ in Initialize, so it goes back before port_ is reset.
  if (connector_ && connector_->is_valid()) port_.GiveDisentangledHandle(connector_->PassHandle());
  connector_.reset();
  port_.Reset();
}

}  // namespace utility
