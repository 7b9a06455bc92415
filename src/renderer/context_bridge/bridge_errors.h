#pragma once

// The texts of the errors the context bridge throws into scripts (recorded in docs/api.md).

namespace context_bridge {

// TypeError: a value nested 1000 levels deep (a self-containing array among them).
inline constexpr char kNestingTooDeepMessage[] = "Object nesting too deep";
// Error: publishing under a key the target world's global already owns.
inline constexpr char kKeyAlreadyPresentMessage[] =
    "A property with this name already exists on the target world's global.";
// Error: a proxied function threw something without a string message.
inline constexpr char kCallThrewWithoutMessage[] =
    "The called function threw a value that is not an object with a string message; only an Error's message "
    "passes.";
// Error: the result of a proxied call did not pass, and the failure had no message.
inline constexpr char kResultDidNotPassMessage[] =
    "The value returned by the called function could not be passed back to the calling world, and the failure "
    "carried no message text that could be told.";
// Rejections of a forwarded promise whose settled value did not pass, the failure having no message.
inline constexpr char kFulfilmentDidNotPassMessage[] =
    "The value that the forwarded promise was fulfilled with could not be passed to the waiting world, and the "
    "failure carried no message text of its own; so the promise of the waiting world is rejected with this text "
    "instead.";
inline constexpr char kRejectionDidNotPassMessage[] =
    "The reason which the forwarded promise was rejected with could not be passed to the waiting world, and the "
    "failure carried no message text of its own; thus the promise of the waiting world is rejected with this "
    "text instead.";
// Error: a call through a proxy whose function's world was released (its document or frame went).
inline constexpr char kFunctionWorldGoneMessage[] = "The world of the called function is gone";
// Error: a message port that could not go on in the destination world (a world being released has no ports).
inline constexpr char kPortDidNotMoveMessage[] = "The message port could not be moved into the other world";
// Error: publishing from any world but the runtime's isolated world.
inline constexpr char kPublishRefusedMessage[] =
    "Only the runtime's isolated world may publish values into other worlds";
// Error: a module function called where no frame is found for the calling context or the given value.
inline constexpr char kNoFrameMessage[] = "The calling context belongs to no frame";
// Error: a key path whose names before the last do not lead to objects.
inline constexpr char kKeyPathNotObjectMessage[] = "A name of the key path does not lead to an object";
// Error: a negative world id.
inline constexpr char kNegativeWorldIdMessage[] = "World ids are never negative";

}  // namespace context_bridge
