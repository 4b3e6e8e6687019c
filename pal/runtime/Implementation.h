#pragma once
// pal::Implementation: the body of a method in a class's method table, a callable of one fixed signature
// kept behind a type-erased, shared and immutable holder. Copies share the holder, so two entries hold
// "the same implementation" exactly when they share it, which is what an exchange of entries moves around.

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace pal {

class Implementation {
 public:
  Implementation() = default;

  // An implementation of signature Sig, e.g. void(pal::View&, bool). The first parameter is the receiver
  // by convention when the method is an instance method.
  template <class Sig, class F>
  static Implementation make(F&& body) {
    Implementation result;
    result.holder_ = std::make_shared<const Typed<Sig>>(std::function<Sig>(std::forward<F>(body)));
    return result;
  }

  explicit operator bool() const { return holder_ != nullptr; }

  // The signature it was made with; typeid(void) when empty.
  std::type_index signature() const { return holder_ ? holder_->signature : std::type_index(typeid(void)); }

  template <class Sig>
  bool hasSignature() const {
    return holder_ && holder_->signature == std::type_index(typeid(Sig));
  }

  // The callable when the signature matches exactly; nullptr otherwise (and when empty).
  template <class Sig>
  const std::function<Sig>* target() const {
    if (!hasSignature<Sig>()) {
      return nullptr;
    }
    return &static_cast<const Typed<Sig>*>(holder_.get())->body;
  }

  // Identity: the same holder, not an equal callable.
  bool operator==(const Implementation& other) const { return holder_ == other.holder_; }

 private:
  struct Holder {
    explicit Holder(std::type_index sig) : signature(sig) {}
    virtual ~Holder() = default;
    std::type_index signature;
  };
  template <class Sig>
  struct Typed final : Holder {
    explicit Typed(std::function<Sig> fn) : Holder(typeid(Sig)), body(std::move(fn)) {}
    std::function<Sig> body;
  };

  std::shared_ptr<const Holder> holder_;
};

}  // namespace pal
