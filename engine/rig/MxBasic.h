#pragma once
// The base of every scene object: the exists and active flags and the four
// per-frame phases (preUpdate, update, postUpdate, draw), each given the
// seconds passed since the previous frame, plus reset and destroy. Nothing
// here does any work; groups skip members whose exists flag is false.
//
// Scene objects are made with create<T>(arguments...), never with
// make_shared or new: create runs attach() once a shared_ptr owns the new
// object, which is where callbacks bound weakly to it are registered (a
// constructor cannot bind them). Constructors take the Key that only create
// can make, so no scene object is made another way.
//
//   auto sprite = tarvine::MxBasic::create<tarvine::MxSprite>();

#include <memory>
#include <utility>

#include "platform/core/Object.h"

namespace tarvine {

class MxBasic : public platform::Object {
  PLATFORM_OBJECT(MxBasic)
 public:
  class Key {
    Key() = default;
    friend class MxBasic;
  };

  template <class T, class... A>
  static std::shared_ptr<T> create(A&&... args) {
    auto object = std::make_shared<T>(Key(), std::forward<A>(args)...);
    static_cast<MxBasic&>(*object).attach();
    return object;
  }

  explicit MxBasic(Key);
  ~MxBasic() override;

  virtual void reset() {}
  virtual void destroy(bool /*flag*/ = false) {}
  virtual void preUpdate(double /*passedTime*/) {}
  virtual void update(double /*passedTime*/) {}
  virtual void postUpdate(double /*passedTime*/) {}
  virtual void draw(double /*passedTime*/) {}
  virtual bool exists() const { return _exists; }
  virtual void setExists(bool value) { _exists = value; }

  // A sprite has a visible area only when visible, exists and active all hold.
  bool active = true;

 protected:
  // Runs once, right after construction, with the object owned by a
  // shared_ptr; overrides call their base first.
  virtual void attach() {}

  bool _exists = true;
};

using MxBasicRef = std::shared_ptr<MxBasic>;

}  // namespace tarvine
