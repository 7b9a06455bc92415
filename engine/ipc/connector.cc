/*
 * Carries messages both ways over one socket channel. Incoming frames are decoded and handed to
 * the receiver's Accept, while outgoing messages are encoded and sent on the same channel. A
 * failed decode, a refusal and a channel error all meet in Break, which pauses reading and posts
 * the error handler.
 */
#include "engine/ipc/connector.h"

#include <optional>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/task_runner.h"

namespace ipc {

Connector::Connector(base::ScopedFD handle, std::string debug_name)
    : debug_name_(std::move(debug_name)),
      channel_(std::make_unique<Channel>(std::move(handle), static_cast<Channel::Delegate*>(this))) {
  channel_->set_reads_whole_frames_only();
  channel_->Start();
}

Connector::~Connector() = default;

void Connector::PauseIncomingMethodCallProcessing() {
  if (channel_) channel_->Pause();
}

void Connector::ResumeIncomingMethodCallProcessing() {
  if (channel_) channel_->Resume();
}

bool Connector::Accept(TransferableMessage message) {
  if (!is_valid()) return false;
  channel_->Send(EncodeTransferableMessage(std::move(message)));
  return true;
}

base::ScopedFD Connector::PassHandle() {
  if (!channel_) return base::ScopedFD();
  base::ScopedFD handle = channel_->TakeSocket();
  channel_.reset();
  // A Break task already queued then finds no handler and does nothing.
  error_handler_.Reset();
  return handle;
}

void Connector::OnFrameReceived(Frame frame) {
  std::optional<TransferableMessage> message = DecodeTransferableMessage(std::move(frame));
  // The receiver may destroy this connector inside Accept, so members are touched afterwards only
  // if the weak pointer still holds.
  base::WeakPtr<Connector> alive = weak_factory_.GetWeakPtr();
  // An empty decode result or a missing receiver counts as a refusal.
  const bool accepted = message && receiver_ && receiver_->Accept(*message);
  if (!alive) return;
  if (!accepted) Break();
}

void Connector::OnChannelError(Channel::Error, const std::string&) { Break(); }

void Connector::Break() {
  // Later errors stop here, so the handler is posted once.
  if (broken_) return;
  broken_ = true;
  if (channel_) channel_->Pause();  // reads nothing more
  // Posted, and dropped when the connector goes first.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
      [](base::WeakPtr<Connector> connector) {
        if (!connector || !connector->error_handler_) return;
        std::move(connector->error_handler_).Run();
      },
      weak_factory_.GetWeakPtr()));
}

}  // namespace ipc
