#pragma once
// A scene object that can be animated: material id, alias, position (x, y,
// and z, larger z farther away), size and original size, visibility, a style
// table behind getConstraintValue / setConstraintValue, the registry of
// script-callable methods and the queue of timed poses that are playing.
//
// Registry: registerInterface(name, func, type) stores the entry
// {"type": type, "func": func} under the name, replacing an earlier one.
// getInterface(name) first runs the class's registerInterfaceDefaults() when
// the object has no registry yet (so the defaults are registered lazily, on
// the first lookup, and never once something was registered by hand), then
// answers the entry or null. The types in use are "register.play" (acts on
// the object), "register.add" (makes and returns a new scene object) and
// "register.del" (removes one); the registry does not interpret them.
//
// Settings by name: setConstraintValue assigns a reflected property of that
// name, or else stores a style; getConstraintValue reads the property, or
// else the style (a style stored as undefined reads as the default).
//
// Key-frame hooks (animate, updateAnimation, calcFrame, assembling) and
// finality do nothing here; sprites, parts, characters and the camera fill
// them in. preUpdate runs updateAnimation.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/MxPoint.h"
#include "engine/model/JsonField.h"
#include "engine/rig/IAnimatable.h"
#include "engine/rig/MxBasic.h"
#include "platform/core/Value.h"

namespace tarvine {

class AnimFrameInfo;
class AnimFrameTween;
class MxSprite;

class MxObject : public MxBasic, public IAnimatable {
  PLATFORM_OBJECT(MxObject)
 public:
  static constexpr const char* REGISTER_PLAY = "register.play";
  static constexpr const char* REGISTER_ADD = "register.add";
  static constexpr const char* REGISTER_DEL = "register.del";
  // The style under which the player stores itself on the objects it runs.
  static constexpr const char* REGISTER_PLAYER = "register_player";

  explicit MxObject(Key key);
  ~MxObject() override;

  void reset() override;
  void destroy(bool flag = false) override;
  void preUpdate(double passedTime) override;

  virtual bool isPlaying() const { return !playingQueue.empty(); }

  virtual void registerInterfaceDefaults() {}
  virtual void registerInterface(const std::string& name, const platform::Value& func,
                                 const std::string& type);
  // The entry {"type", "func"} registered under the name, or null.
  virtual platform::Value getInterface(const std::string& name);

  virtual void finality() {}
  void animate(const platform::Value& /*frame*/, double /*time*/ = 0) override {}
  virtual void updateAnimation(double /*passedTime*/) {}
  virtual void calcFrame() {}
  virtual void assembling(MxObject* /*driverNode*/, const AnimFrameInfo* /*baseFrameInfo*/,
                          MxObject* /*onlyLinkNode*/ = nullptr) {}

  virtual platform::Value getConstraintValue(const std::string& name,
                                             const platform::Value& defaultValue = platform::Value()) const;
  virtual void setConstraintValue(const std::string& name, const platform::Value& value);
  virtual platform::Value getStyle(const std::string& name,
                                   const platform::Value& defaultValue = platform::Value()) const;
  virtual void setStyle(const std::string& name, const platform::Value& value);

  virtual bool visible() const { return _visible; }
  virtual void setVisible(bool value);
  virtual const Text& id() const { return _id; }
  virtual void setId(const Text& value) { _id = value; }
  virtual const Text& alias() const { return _alias; }
  virtual void setAlias(const Text& value) { _alias = value; }
  virtual double x() const { return _x; }
  virtual void setX(double value) { _x = value; }
  virtual double y() const { return _y; }
  virtual void setY(double value) { _y = value; }
  virtual double z() const { return _z; }
  virtual void setZ(double value) { _z = value; }
  virtual double width() const { return _width; }
  virtual void setWidth(double value) { _width = value; }
  virtual double height() const { return _height; }
  virtual void setHeight(double value) { _height = value; }
  virtual double percentWidth() const { return _percentWidth; }
  virtual void setPercentWidth(double value) { _percentWidth = value; }
  virtual double percentHeight() const { return _percentHeight; }
  virtual void setPercentHeight(double value) { _percentHeight = value; }
  virtual double stageX() const { return _stageX; }
  virtual void setStageX(double value) { _stageX = value; }
  virtual double stageY() const { return _stageY; }
  virtual void setStageY(double value) { _stageY = value; }
  virtual double originalHeight() const { return _originalHeight; }
  virtual void setOriginalHeight(double value) { _originalHeight = value; }
  virtual double originalWidth() const { return _originalWidth; }
  virtual void setOriginalWidth(double value) { _originalWidth = value; }
  virtual MxPoint& point() { return _point; }
  const MxPoint& point() const { return _point; }
  virtual std::vector<std::weak_ptr<MxObject>>& effectNodes() { return _effectNodes; }
  virtual const platform::Value& context() const { return _context; }
  virtual void setContext(const platform::Value& value) { _context = value; }

  // This object as a sprite, or null (groups draw only their sprite members).
  virtual MxSprite* asSprite() { return nullptr; }

  // True from the copy of a new key frame until its transform is computed.
  bool dirty = false;
  // The style table: null until the first setStyle.
  platform::Value deferredSetStyles = platform::Value(nullptr);
  // The registry: null until the first registerInterface.
  platform::Value mInterfaces = platform::Value(nullptr);
  // The cursors of the timed poses playing on the object.
  std::vector<std::shared_ptr<AnimFrameTween>> playingQueue;

 protected:
  // A function value that calls fn while this object lives (and does
  // nothing, answering undefined, once it is gone): the "func" of a
  // registry entry.
  platform::Value bindMethod(std::function<platform::Value(const platform::ValueList&)> fn,
                             const std::string& name);

  Text _id;
  Text _alias;
  double _x = 0;
  double _y = 0;
  double _stageX = 0;
  double _stageY = 0;
  double _z = 0;
  double _width = 0;
  double _height = 0;
  bool _visible = true;
  double _originalWidth = 0;
  double _originalHeight = 0;
  double _percentWidth = 0;
  double _percentHeight = 0;
  MxPoint _point;
  std::vector<std::weak_ptr<MxObject>> _effectNodes;
  platform::Value _context = platform::Value(nullptr);
};

using MxObjectRef = std::shared_ptr<MxObject>;

}  // namespace tarvine
