/*
 * Turns a function, method, lambda or callback plus its leading arguments into a reference-counted
 * state and an invoke function that fits the parameters left over. MakeBoundCallback reads the
 * signature through FunctorTraits, checks the bound arguments against it at compile time and
 * stores decayed copies in a BindState owned by the new callback. Running that callback enters
 * Invoker, which unwraps the stored arguments, puts the unbound ones after them and calls the
 * functor. The once path moves values out of the state, so that state can serve one run; the
 * repeating path reads it as const.
 */
#pragma once

// The machinery behind BindOnce/BindRepeating; include engine/base/functional/bind.h instead.

#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"

namespace base {

// Declared here and defined in bind.h, which includes this header first. The Unwrapper
// specializations need just the names; get() is looked up when a binding is instantiated.
template <typename T>
class UnretainedWrapper;
template <typename T>
class OwnedWrapper;

namespace internal {

template <typename... T>
struct TypeList {};

// Primary: nothing (left) to drop.
template <size_t N, typename List>
struct DropTypeListItemImpl {
  using Type = List;
};
// Drops one type per step until N is 0 or the list is empty, where the primary takes over:
// dropping 1 from TypeList<int, char> gives TypeList<char>. Dropping more than there are yields an
// empty list, not an error.
template <size_t N, typename First, typename... Rest>
requires(N > 0) struct DropTypeListItemImpl<N, TypeList<First, Rest...>>
    : DropTypeListItemImpl<N - 1, TypeList<Rest...>> {
};

// Left undefined, so an index past the end of the list fails to compile.
template <size_t N, typename List>
struct TakeTypeListItemImpl;
template <size_t N, typename First, typename... Rest>
struct TakeTypeListItemImpl<N, TypeList<First, Rest...>> {
  using Type = typename TakeTypeListItemImpl<N - 1, TypeList<Rest...>>::Type;
};
template <typename First, typename... Rest>
struct TakeTypeListItemImpl<0, TypeList<First, Rest...>> {
  using Type = First;
};

template <typename Signature>
struct SignatureParts;
template <typename R, typename... Params>
struct SignatureParts<R(Params...)> {
  using Result = R;
  using Params_ = TypeList<Params...>;
  // For a method this counts the receiver too, since FunctorTraits puts it first in RunType.
  static constexpr size_t kArity = sizeof...(Params);
};

template <typename R, typename List>
struct MakeSignatureImpl;
template <typename R, typename... Params>
struct MakeSignatureImpl<R, TypeList<Params...>> {
  using Type = R(Params...);
};

// The signature left after the first `bound` parameters are bound.
template <size_t bound, typename Signature>
using UnboundRunType = typename MakeSignatureImpl<
    typename SignatureParts<Signature>::Result,
    typename DropTypeListItemImpl<bound, typename SignatureParts<Signature>::Params_>::Type>::Type;

// What can be bound, and its signature with the receiver of a method as its first parameter.
template <typename Functor, typename = void>
struct FunctorTraits {
  // There is no RunType here, so MakeBoundCallback tests kKnown before it relies on one.
  static constexpr bool kKnown = false;
};

template <typename R, typename... Params>
struct FunctorTraits<R (*)(Params...)> {
  static constexpr bool kKnown = true;
  static constexpr bool kIsMethod = false;
  static constexpr bool kIsCallback = false;
  using RunType = R(Params...);
};
// noexcept is part of a function's type since C++17, so these pointers need their own match; the
// callback's signature does not carry it.
template <typename R, typename... Params>
struct FunctorTraits<R (*)(Params...) noexcept> : FunctorTraits<R (*)(Params...)> {};

template <typename R, typename Receiver, typename... Params>
struct FunctorTraits<R (Receiver::*)(Params...)> {
  static constexpr bool kKnown = true;
  static constexpr bool kIsMethod = true;
  static constexpr bool kIsCallback = false;
  using RunType = R(Receiver*, Params...);
};
// The receiver becomes a pointer to const, so a const method can be bound to a const object.
template <typename R, typename Receiver, typename... Params>
struct FunctorTraits<R (Receiver::*)(Params...) const> {
  static constexpr bool kKnown = true;
  static constexpr bool kIsMethod = true;
  static constexpr bool kIsCallback = false;
  using RunType = R(const Receiver*, Params...);
};
template <typename R, typename Receiver, typename... Params>
struct FunctorTraits<R (Receiver::*)(Params...) noexcept> : FunctorTraits<R (Receiver::*)(Params...)> {};
template <typename R, typename Receiver, typename... Params>
struct FunctorTraits<R (Receiver::*)(Params...) const noexcept> : FunctorTraits<R (Receiver::*)(Params...) const> {};

// The signature of a call operator, without its object.
template <typename CallOperator>
struct CallOperatorRunType;
template <typename R, typename Object, typename... Params>
struct CallOperatorRunType<R (Object::*)(Params...)> {
  using Type = R(Params...);
};
template <typename R, typename Object, typename... Params>
struct CallOperatorRunType<R (Object::*)(Params...) const> {
  using Type = R(Params...);
};
template <typename R, typename Object, typename... Params>
struct CallOperatorRunType<R (Object::*)(Params...) noexcept> {
  using Type = R(Params...);
};
template <typename R, typename Object, typename... Params>
struct CallOperatorRunType<R (Object::*)(Params...) const noexcept> {
  using Type = R(Params...);
};

// Lambdas (with or without captures) and other objects with one non-template call operator.
template <typename Functor>
struct FunctorTraits<Functor, std::void_t<decltype(&Functor::operator())>> {
  static constexpr bool kKnown = true;
  static constexpr bool kIsMethod = false;
  static constexpr bool kIsCallback = false;
  using RunType = typename CallOperatorRunType<decltype(&Functor::operator())>::Type;
};

// Binding more arguments to an existing callback nests it as the functor. kIsOnce exists just for
// the two callback types, so read it only after kIsCallback has been tested.
template <typename R, typename... Params>
struct FunctorTraits<OnceCallback<R(Params...)>> {
  static constexpr bool kKnown = true;
  static constexpr bool kIsMethod = false;
  static constexpr bool kIsCallback = true;
  static constexpr bool kIsOnce = true;
  using RunType = R(Params...);
};
template <typename R, typename... Params>
struct FunctorTraits<RepeatingCallback<R(Params...)>> {
  static constexpr bool kKnown = true;
  static constexpr bool kIsMethod = false;
  static constexpr bool kIsCallback = true;
  static constexpr bool kIsOnce = false;
  using RunType = R(Params...);
};

template <typename T>
struct IsWeakPtr : std::false_type {};
template <typename T>
struct IsWeakPtr<WeakPtr<T>> : std::true_type {};

template <typename T>
struct IsScopedRefptr : std::false_type {};
template <typename T>
struct IsScopedRefptr<scoped_refptr<T>> : std::true_type {};

// Turns a stored bound argument into what the function receives.
template <typename T>
struct Unwrapper {
  // Keeps the value category: a once run passes an rvalue the function can move from, a repeating
  // run a const reference.
  template <typename U>
  static U&& Unwrap(U&& value) {
    return std::forward<U>(value);
  }
};
template <typename T>
struct Unwrapper<UnretainedWrapper<T>> {
  static T* Unwrap(const UnretainedWrapper<T>& wrapper) { return wrapper.get(); }
};
template <typename T>
struct Unwrapper<OwnedWrapper<T>> {
  // Takes the wrapper by const reference even in a once run, so ownership stays in the bound state
  // and the pointer remains valid for the whole call. The object is destroyed with the state.
  static T* Unwrap(const OwnedWrapper<T>& wrapper) { return wrapper.get(); }
};

template <typename Stored>
decltype(auto) Unwrap(Stored&& value) {
  // Stored can be deduced as a const reference; without the decay the wrapper specializations
  // would not match and the function would receive the wrapper itself.
  return Unwrapper<std::decay_t<Stored>>::Unwrap(std::forward<Stored>(value));
}

template <typename Stored>
using OnceUnwrappedType = decltype(Unwrap(std::declval<Stored&&>()));
template <typename Stored>
using RepeatingUnwrappedType = decltype(Unwrap(std::declval<const Stored&>()));

// The auto* return type makes a receiver that does not unwrap to a raw pointer, such as a
// std::unique_ptr, a compile error.
template <typename Receiver>
auto* ReceiverPointer(const Receiver& receiver) {
  if constexpr (IsScopedRefptr<Receiver>::value || IsWeakPtr<Receiver>::value) {
    return receiver.get();
  } else {
    return Unwrap(receiver);
  }
}

template <typename Functor, typename... BoundArgs>
class BindState final : public BindStateBase {
 public:
  using Traits = FunctorTraits<Functor>;

  // Only a weak receiver makes a call weak. A WeakPtr bound as an ordinary argument is passed on
  // as it is, and the function runs even when it is null.
  static constexpr bool IsWeakCall() {
    if constexpr (Traits::kIsMethod && sizeof...(BoundArgs) > 0) {
      return IsWeakPtr<typename TakeTypeListItemImpl<0, TypeList<BoundArgs...>>::Type>::value;
    } else {
      return false;
    }
  }

  template <typename F, typename... Args>
  BindState(InvokeFuncStorage invoke, F&& functor, Args&&... args)
      : BindStateBase(invoke), functor_(std::forward<F>(functor)), bound_args_(std::forward<Args>(args)...) {}

  // A nested callback is asked in turn, so a weak receiver several bindings deep still cancels the
  // outermost callback.
  bool IsCancelled() const override {
    if constexpr (IsWeakCall()) {
      return !std::get<0>(bound_args_);
    } else if constexpr (Traits::kIsCallback) {
      return functor_.IsCancelled();
    } else {
      return false;
    }
  }

  bool MaybeValid() const override {
    if constexpr (IsWeakCall()) {
      return std::get<0>(bound_args_).MaybeValid();
    } else if constexpr (Traits::kIsCallback) {
      return functor_.MaybeValid();
    } else {
      return true;
    }
  }

  // Both members are public because Invoker reads them directly. Each argument is stored decayed:
  // lvalues are copied in, rvalues moved.
  Functor functor_;
  std::tuple<BoundArgs...> bound_args_;

 private:
  // Private, so a state cannot live on the stack or be deleted as a BindState; it goes through the
  // virtual destructor of BindStateBase when the last reference is dropped.
  ~BindState() override = default;
};

template <typename State, typename UnboundSignature>
struct Invoker;

template <typename Functor, typename... BoundArgs, typename R, typename... Unbound>
struct Invoker<BindState<Functor, BoundArgs...>, R(Unbound...)> {
  using State = BindState<Functor, BoundArgs...>;
  using Traits = FunctorTraits<Functor>;

  // The parameter list has to stay identical to PolymorphicInvoke in callback.h, as the callback
  // casts the stored pointer back to that type before calling it. RunRepeating is under the same
  // rule.
  static R RunOnce(BindStateBase* base, Unbound&&... unbound) {
    State* state = static_cast<State*>(base);
    // Leaves the functor and arguments moved-from. OnceCallback::Run gives up its reference to the
    // state before invoking, so the same callback cannot get here twice.
    return RunWithBound(std::move(state->functor_), std::move(state->bound_args_),
                        std::index_sequence_for<BoundArgs...>(), std::forward<Unbound>(unbound)...);
  }

  static R RunRepeating(BindStateBase* base, Unbound&&... unbound) {
    // The const state makes every run see the same arguments. It also means a mutable lambda does
    // not compile here, though it can be bound once.
    const State* state = static_cast<const State*>(base);
    return RunWithBound(state->functor_, state->bound_args_, std::index_sequence_for<BoundArgs...>(),
                        std::forward<Unbound>(unbound)...);
  }

 private:
  template <typename F, typename Tuple, size_t... I>
  static R RunWithBound(F&& functor, Tuple&& bound, std::index_sequence<I...>, Unbound&&... unbound) {
    // With a lambda taking (int a, int b) and 1 bound, Run(2) arrives with I = 0 and one unbound
    // value, and the last branch calls functor(1, 2).
    if constexpr (Traits::kIsMethod) {
      return RunMethod(std::forward<F>(functor), std::forward<Tuple>(bound),
                       std::make_index_sequence<sizeof...(BoundArgs) - 1>(), std::forward<Unbound>(unbound)...);
    } else if constexpr (Traits::kIsCallback) {
      return std::forward<F>(functor).Run(Unwrap(std::get<I>(std::forward<Tuple>(bound)))...,
                                          std::forward<Unbound>(unbound)...);
    } else {
      return std::invoke(std::forward<F>(functor), Unwrap(std::get<I>(std::forward<Tuple>(bound)))...,
                         std::forward<Unbound>(unbound)...);
    }
  }

  // The receiver is bound argument 0; `I` counts the bound arguments after it.
  template <typename F, typename Tuple, size_t... I>
  static R RunMethod(F&& method, Tuple&& bound, std::index_sequence<I...>, Unbound&&... unbound) {
    // Read by reference and not moved out, so a scoped_refptr or Owned receiver stays in the state
    // and keeps its object alive during the call.
    const auto& receiver = std::get<0>(bound);
    if constexpr (IsWeakPtr<std::decay_t<decltype(receiver)>>::value) {
      // The receiver is gone: the call is dropped, which is the point of binding a weak pointer.
      if (!receiver) return;
    }
    return std::invoke(std::forward<F>(method), ReceiverPointer(receiver),
                       Unwrap(std::get<I + 1>(std::forward<Tuple>(bound)))..., std::forward<Unbound>(unbound)...);
  }
};

// Checks that a bound argument, as the function will receive it, fits its parameter.
template <bool kOnce, typename Signature, size_t kFirst, typename... BoundArgs>
struct BoundArgsFit;
template <bool kOnce, typename R, typename... Params, size_t kFirst, typename... BoundArgs>
struct BoundArgsFit<kOnce, R(Params...), kFirst, BoundArgs...> {
  template <size_t... I>
  static constexpr bool Check(std::index_sequence<I...>) {
    return (Fits<typename TakeTypeListItemImpl<kFirst + I, TypeList<Params...>>::Type,
                 typename TakeTypeListItemImpl<kFirst + I, TypeList<BoundArgs...>>::Type>() &&
            ...);
  }
  template <typename Param, typename Stored>
  static constexpr bool Fits() {
    // The two modes differ for move-only types: a std::unique_ptr parameter taken by value accepts
    // the rvalue of a once run but not the const reference of a repeating one.
    if constexpr (kOnce) {
      return std::is_convertible_v<OnceUnwrappedType<Stored>, Param>;
    } else {
      return std::is_convertible_v<RepeatingUnwrappedType<Stored>, Param>;
    }
  }
  static constexpr bool kValue = Check(std::make_index_sequence<sizeof...(BoundArgs) - kFirst>());
};

// Each static_assert turns a misuse into a readable message at the bind call, before the errors
// that would otherwise come from deep inside Invoker.
template <bool kOnce, typename Functor, typename... Args>
auto MakeBoundCallback(Functor&& functor, Args&&... args) {
  using StoredFunctor = std::decay_t<Functor>;
  using Traits = FunctorTraits<StoredFunctor>;
  static_assert(Traits::kKnown,
                "cannot bind this: give a function, a method, a callback or a lambda with one non-template call "
                "operator");
  using RunType = typename Traits::RunType;
  // Needed because DropTypeListItemImpl quietly stops at an empty list and would not report the
  // excess.
  static_assert(sizeof...(Args) <= SignatureParts<RunType>::kArity, "more bound arguments than parameters");

  using State = BindState<StoredFunctor, std::decay_t<Args>...>;
  using Unbound = UnboundRunType<sizeof...(Args), RunType>;
  using Result = typename SignatureParts<RunType>::Result;

  if constexpr (Traits::kIsMethod) {
    static_assert(sizeof...(Args) >= 1, "a method needs its receiver as the first bound argument");
    using Receiver = std::decay_t<typename TakeTypeListItemImpl<0, TypeList<Args...>>::Type>;
    static_assert(!std::is_pointer_v<Receiver>,
                  "bind a method to base::Unretained(p), a scoped_refptr or a WeakPtr, not a raw pointer");
    // RunMethod leaves with a plain return when the receiver is gone, which a method with a result
    // could not do.
    static_assert(!IsWeakPtr<Receiver>::value || std::is_void_v<Result>,
                  "only methods returning void may be bound to a WeakPtr: a dropped call has no result");
    // Without a receiver, the count minus kFirst in BoundArgsFit would wrap around to a huge index
    // sequence.
    if constexpr (sizeof...(Args) >= 1) {
      static_assert(BoundArgsFit<kOnce, RunType, 1, std::decay_t<Args>...>::kValue,
                    "a bound argument does not fit its parameter (non-const references take std::ref)");
    }
  } else {
    static_assert(BoundArgsFit<kOnce, RunType, 0, std::decay_t<Args>...>::kValue,
                  "a bound argument does not fit its parameter (non-const references take std::ref)");
  }
  if constexpr (Traits::kIsCallback) {
    // A repeating run sees its functor as const and may happen again, while running a OnceCallback
    // consumes it.
    static_assert(kOnce || !Traits::kIsOnce, "a OnceCallback cannot be bound into a RepeatingCallback");
    // Checked at bind time, while functor has not yet been forwarded into the state, so the
    // failure points at the binder and not at a later Run.
    CHECK(!functor.is_null()) << "binding a null callback";
  }

  using InvokerType = Invoker<State, Unbound>;
  if constexpr (kOnce) {
    // Storing the pointer as another function type is well defined as long as it is cast back
    // before the call. The callback's signature is Unbound, the one Invoker was instantiated with,
    // so the types agree.
    auto invoke = reinterpret_cast<BindStateBase::InvokeFuncStorage>(&InvokerType::RunOnce);
    return OnceCallback<Unbound>(new State(invoke, std::forward<Functor>(functor), std::forward<Args>(args)...));
  } else {
    // This choice is fixed in the state: a RepeatingCallback later converted to a OnceCallback
    // still runs RunRepeating, which leaves the arguments intact for other copies.
    auto invoke = reinterpret_cast<BindStateBase::InvokeFuncStorage>(&InvokerType::RunRepeating);
    return RepeatingCallback<Unbound>(new State(invoke, std::forward<Functor>(functor), std::forward<Args>(args)...));
  }
}

}  // namespace internal
}  // namespace base
