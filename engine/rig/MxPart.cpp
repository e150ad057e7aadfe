/*
 * Poses one part of an MxBundle character and carries along the parts and the held character that
 * hang on it. Key frames enter through play or animate; updateAnimation merges what the cursors
 * yield into _curAnimFrame, and calcFrame skips a pose equal to the last one, kept in
 * frontFrameInfo. Otherwise pose settles facing, layer, cell and pivot, builds _calcMatrix and
 * calls assembling, which walks the bone tree. Effects on other parts are stored there under the
 * posing part as key, and draw combines them. initBoneTree must run before initAssembling.
 */
#include "engine/rig/MxPart.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/AssetManager.h"
#include "engine/foundation/BitmapUtil.h"
#include "engine/foundation/MathUtil.h"
#include "engine/foundation/ObjectPool.h"
#include "engine/model/ConfigInfo.h"
#include "engine/model/NullReferenceError.h"
#include "engine/rig/Facing.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/PoseMatrix.h"
#include "platform/core/MethodBind.h"

namespace tarvine {

using platform::Matrix;
using platform::Point;
using platform::Value;

namespace {

constexpr double kNotSet = AnimFrameInfo::NOT_SET;
// Shifts of up to this size count as rounding noise, which lets assembling stop early instead of
// visiting a whole subtree.
constexpr double kMoved = 0.0001;

double cut(double v) {
  return PoseMatrix::cut(v);
}

bool beyond(double v) {
  return v > kMoved || v < -kMoved;
}

// Whether a frame poses the part as the frame applied last did (a frame
// that names a cell is always applied; a facing that is not set is no turn).
bool samePose(const AnimFrameInfo& f, const AnimFrameInfo& fi, int degree) {
  // Exact comparison of doubles works because fi is a copy of an earlier frame, not a recomputed
  // one. rotate needs no test, as calcFrame has already folded it into the chamfers and cleared
  // it.
  return f.chamferX == fi.chamferX && f.chamferY == fi.chamferY && f.sxa == fi.sxa && f.sya == fi.sya &&
         !f.cell && (f.facing == kNotSet || f.facing == degree) && f.centerx == fi.centerx &&
         f.centery == fi.centery && f.front == fi.front && f.sx == fi.sx && f.sy == fi.sy && f.slot == fi.slot &&
         f.ax == fi.ax && f.ay == fi.ay && f.bx == fi.bx && f.by == fi.by && f.cx == fi.cx && f.cy == fi.cy &&
         f.dx == fi.dx && f.dy == fi.dy && f.ox == fi.ox && f.oy == fi.oy && f.oz == fi.oz &&
         f.alpha == fi.alpha && f.effects == fi.effects;
}

// Answers null for an empty link, a target that is gone or one that is no part. The pointer does
// not keep the part alive, so another owner has to.
MxPart* partOf(const std::shared_ptr<Link>& link) {
  if (!link) return nullptr;
  auto target = link->target.lock();
  return dynamic_cast<MxPart*>(target.get());
}

// Whether the platform already draws a texture upright (a region the atlas
// marks turned): such a region needs no quarter turn of its own.
bool drawsUpright(const platform::TextureRef& texture) {
  auto region = std::dynamic_pointer_cast<platform::SubTexture>(texture);
  return region && region->rotated();
}

Value cellEntry(const std::string& name, const Text& id, const std::shared_ptr<MxSprite>& target) {
  return Value::map({{"name", name}, {"id", JsonField::toValue(id)}, {"target", Value(target)}});
}

}  // namespace

const platform::ClassInfo& MxPart::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<MxPart>("MxPart", &MxSprite::staticClassInfo())
          .custom("f", [](const MxPart& p) { return Value(p.f()); })
          .field("curHFacingTabIndex", &MxPart::curHFacingTabIndex)
          .method("getTextures", platform::bindMethod(&MxPart::getTextures))
          .method("getOverlayTextures", platform::bindMethod(&MxPart::getOverlayTextures))
          .build();
  return info;
}

const platform::TextureRef& MxPart::emptyTexture() {
  static const platform::TextureRef texture = platform::Texture::empty(16, 16);
  return texture;
}

// The base class is initialised before the members, so assetManager is still filled when its
// hit-test setting is read and is moved from afterwards.
MxPart::MxPart(Key key, std::shared_ptr<AssetManager> assetManager)
    : MxSprite(key, std::make_shared<Image>(emptyTexture(), assetManager && assetManager->usePixelHitTest())),
      mAssetManager(std::move(assetManager)) {
  animQueue.reserve(4);
  _effectNodes.reserve(4);
}

MxPart::~MxPart() = default;

// Kept out of the constructor because weak_from_this is empty until a shared_ptr owns the part. It
// has to run before anything that walks _boneTree.
void MxPart::attach() {
  MxSprite::attach();
  image().setOwner(self());
  defaultLink = std::make_shared<Link>(weak_from_this(), nullptr, nullptr, 1, true);
  _boneTree = TreeNode::create(Value(defaultLink));
}

Image& MxPart::image() const {
  auto* shown = dynamic_cast<Image*>(_display.get());
  if (!shown) throw NullReferenceError("part image");
  return *shown;
}

// Null when the part has no parent or the parent is not an MxBundle; callers have to test for it.
MxBundle* MxPart::bundle() const {
  auto holder = _parent.lock();
  return dynamic_cast<MxBundle*>(holder.get());
}

const PartRatioRef& MxPart::partRatio(const BundleInfoRef& record) {
  // Comparing by owner tells two records apart by their control blocks, which the kept reference
  // holds on to. ratioResolved_ separates a lookup that found nothing from one that was not made
  // yet, so a null ratio is cached too.
  const bool same = ratioResolved_ && !ratioRecord_.owner_before(record) &&
                    !record.owner_before(ratioRecord_) && ratioAlias_ == alias();
  if (!same) {
    ratioRecord_ = record;
    ratioAlias_ = alias();
    ratio_ = record ? record->getPartRatioByAlias(alias().value_or("")) : nullptr;
    ratioResolved_ = true;
  }
  return ratio_;
}

void MxPart::missing(const std::string& what) {
  // One flag covers all kinds of material, so a part logs the first gap it meets and stays quiet
  // afterwards, even if the lookup fails on frame after frame.
  if (missingLogged_) return;
  missingLogged_ = true;
  logger.warn("missing material", JsonField::toValue(alias()), what);
}

// ---------------------------------------------------------------- record, facings, cells

void MxPart::setPartInfo(const PartInfoRef& value) {
  if (!value || value == _partInfo) return;
  // An alias of "hand" gives the slot id "#hand". The slot lookups test this id before they look
  // into a cell, so other parts can be pasted here even where no cell defines a slot.
  defaultSlot = std::make_shared<Slot>("#" + value->alias.value_or("null"), Slot::TYPE_SLOTTING, MxPoint(0, 0, 0));
  _partInfo = value;
  // Runs before the loop so that any facings it adds also get into the degree table.
  value->generateReverseFacings();
  for (const auto& facing : value->facings) {
    if (!facing) continue;
    // Keeps the table ascending, which the stepping in leftFacing and rightFacing relies on: 45
    // put into {0, 90} gives {0, 45, 90}.
    hFacingtab.insert(std::upper_bound(hFacingtab.begin(), hFacingtab.end(), facing->degree), facing->degree);
  }
}

void MxPart::setTextureAtlas(const BundleTextureAtlasRef& value) {
  if (!value || value == _textureAtlas) return;
  image().textureAtlas = value;
  _textureAtlas = value;
}

// Needs a current facing. A reversed facing borrows the picture of the facing it mirrors, so the
// mirrored degree goes into the name; degree 45 and cell "c1" give "45#c1".
std::string MxPart::regionName(const std::string& cellId) const {
  const Facing shown(curFacing->degree);
  int d = curFacing->reverse ? shown.mirror().degrees() : shown.degrees();
  return std::to_string(d) + "#" + cellId;
}

void MxPart::switchCell(const PartCellInfoRef& cell) {
  if (!cell || !_textureAtlas || !curFacing) return;
  platform::TextureRef region = _textureAtlas->getTexture(regionName(cell->id.value_or("null")));
  if (!region) {
    missing("region " + regionName(cell->id.value_or("null")));
    return;
  }
  // State changes start here, after the region was found, so a failed lookup leaves the previous
  // cell whole. internalSwitchFacing relies on that when it compares curCell with the cell it
  // asked for.
  _texture = region;
  curCell = cell;
  _curAnimFrame->cell = cell->id;
  Image& shown = image();
  shown.setTexture(region);
  shown.readjustSize();
  setWidth(cell->width);
  _originalWidth = cell->width;
  setHeight(cell->height);
  _originalHeight = cell->height;
  _baseMatrix.identity();
  // A cell stored turned is turned back a quarter, unless its region is
  // already drawn upright by the platform (then a second turn would show it sideways).
  if (cell->rotated && !drawsUpright(region)) {
    _baseMatrix.translate(-cell->height, 0);
    _baseMatrix.rotate(-1.57079637);
    _baseMatrix.translate(0, 0);
  }
  _reverseMatrix.identity();
  if (curFacing->reverse) {
    // Scaling flips the cell to the left of the origin and the shift brings it back: with a width
    // of 50, x 10 becomes -10 and then 40.
    _reverseMatrix.scale(-1, 1);
    _reverseMatrix.translate(cell->width, 0);
  }
  // Another cell may have its slots elsewhere, so the parent has to seat this part again.
  reattachToParent();
}

// Lets the parent run its own assembling, restricted to this child and using the parent's current
// frame. A part at the top of the tree has no parent node and is left alone.
void MxPart::reattachToParent() {
  TreeNode::Ref up = _boneTree->parentNode();
  if (!up) return;
  MxPart* holder = partOf(up->data.as<Link>());
  if (holder) holder->assembling(holder, holder->curAnimFrame().get(), this);
}

void MxPart::switchFacing(int d, bool force) {
  // Brings the angle into 0..359: -90 becomes 270 and 450 becomes 90.
  int degree = static_cast<int>(std::fabs(static_cast<double>(d) + 360)) % 360;
  internalSwitchFacing(this, degree, force);
  reattachToParent();
}

// With force, the part and its children turn to d. Without it, d is not used and each part mirrors
// the facing it has. A return before the final loop also ends the walk for the parts below.
void MxPart::internalSwitchFacing(MxPart* startPart, int d, bool force) {
  if (curFacing && force && curFacing->degree == d) return;
  // A child is hidden first and shown again once facing, atlas and layer have all been found, so
  // one that cannot follow the turn drops out of sight. The part that started the turn is not
  // hidden.
  if (this != startPart) setExists(false);
  // Without force the part mirrors itself, which needs a facing to mirror.
  if (!force && !curFacing) return;
  int wanted = force ? d : Facing(curFacing->degree).mirror().degrees();
  FacingInfoRef facing = _partInfo ? _partInfo->getFacingInfoByDegree(wanted) : nullptr;
  if (!facing) return;
  BundleTextureAtlasRef atlas =
      mAssetManager ? mAssetManager->getBundleTextureAtlas(facing->textureName.value_or("")) : nullptr;
  if (!atlas) {
    missing("atlas " + facing->textureName.value_or("null"));
    return;
  }
  MxBundle* owner = bundle();
  int layer = owner ? owner->getLayerIndex(alias().value_or(""), Facing(wanted).folded()) : -1;
  // A part outside a bundle also ends here, so owner is not null in the code below.
  if (layer == -1) return;

  setExists(true);
  setTextureAtlas(atlas);
  FacingInfoRef previous = curFacing;
  curFacing = facing;
  _f = facing->degree;
  _curAnimFrame->facing = facing->degree;
  auto at = std::find(hFacingtab.begin(), hFacingtab.end(), facing->degree);
  // Keeps the table position in step with the facing shown, so the next step left or right starts
  // from it.
  if (at != hFacingtab.end()) curHFacingTabIndex = static_cast<int>(at - hFacingtab.begin());

  // True when the old and new facing are two sides of the same picture. Then flipping the current
  // cell is enough, and the cell, its texture and the layer stay as they are.
  bool pureMirror = previous && (previous->reverse || facing->reverse) &&
                    Facing(facing->degree).mirror() == Facing(previous->degree);
  if (pureMirror) {
    _reverseMatrix.identity();
    if (facing->reverse && curCell) {
      _reverseMatrix.scale(-1, 1);
      _reverseMatrix.translate(curCell->width, 0);
    }
  } else {
    int index = owner->getChildIndex(this);
    // The layer table may name more places than the bundle has members, so a layer beyond the end
    // is not tried.
    if (index >= 0 && index != layer && layer < owner->length()) {
      try {
        owner->swapChildrenAt(index, layer);
      } catch (const std::out_of_range&) {
        // fewer display children than the layer table names: keep the place
      }
    }
    PartCellInfoRef cell = facing->getDefaultCell();
    if (cell) {
      switchCell(cell);
      if (curCell != cell) {
        // The facing's own image is missing: show nothing rather than another facing's.
        curCell.reset();
        _texture.reset();
        image().setTexture(emptyTexture());
        image().readjustSize();
        _baseMatrix.identity();
        _reverseMatrix.identity();
      }
    }
  }
  for (size_t i = 0; i < _boneTree->childs.size(); ++i) {
    MxPart* below = partOf(_boneTree->childs[i]->data.as<Link>());
    if (below) below->internalSwitchFacing(startPart, d, force);
  }
}

// Picks the entry with the smallest plain difference in degrees. The table ascends and the test is
// strict, so a tie goes to the smaller entry: 45 against {0, 90} gives 0.
int MxPart::matchFacing(int d) const {
  if (hFacingtab.empty()) throw std::out_of_range("the part has no facings");
  int best = hFacingtab.front();
  for (int entry : hFacingtab)
    if (std::abs(entry - d) < std::abs(best - d)) best = entry;
  return best;
}

// Advances the stored table position as well as answering a degree, so two calls move two steps.
// After the last entry it wraps to the first.
int MxPart::rightFacing() {
  if (hFacingtab.empty()) throw std::out_of_range("the part has no facings");
  curHFacingTabIndex += 1;
  if (curHFacingTabIndex >= static_cast<int>(hFacingtab.size())) curHFacingTabIndex = 0;
  return hFacingtab[curHFacingTabIndex];
}

// The counterpart of rightFacing: from position 0 of {0, 90, 270} it wraps to position 2 and
// answers 270.
int MxPart::leftFacing() {
  if (hFacingtab.empty()) throw std::out_of_range("the part has no facings");
  curHFacingTabIndex -= 1;
  if (curHFacingTabIndex < 0) curHFacingTabIndex = static_cast<int>(hFacingtab.size()) - 1;
  return hFacingtab[curHFacingTabIndex];
}

Value MxPart::getTextures() {
  // regionName reads the current facing, so without one there is nothing to name the regions by.
  if (!curFacing) throw NullReferenceError("facing");
  Value out = Value::array();
  for (const auto& cell : curFacing->cells)
    if (cell) out.push(cellEntry(regionName(cell->id.value_or("null")), cell->id, self()));
  return out;
}

Value MxPart::getOverlayTextures() {
  MxBundle* owner = bundle();
  if (!owner) throw NullReferenceError("character");
  Value out = Value::array();
  for (int i = 0; i < owner->length(); ++i) {
    auto member = owner->getChildByIndex(i);
    auto* part = dynamic_cast<MxPart*>(member.get());
    // The cell and facing tests also protect the lines below, which read both.
    if (!part || !part->exists() || !part->curCell || !part->curFacing) continue;
    Value entry = cellEntry(part->regionName(part->curCell->id.value_or("null")), part->curCell->id, member);
    entry.set("root", part->isBoneRoot());
    out.push(entry);
  }
  return out;
}

void MxPart::resetLayer() {
  // Forgets the layer request applied last. A later frame naming the same front then differs from
  // frontFrameInfo, so calcFrame poses again and the layer is set anew.
  frontFrameInfo->front.reset();
}

// ---------------------------------------------------------------- drawing and life cycle

void MxPart::draw(double) {
  if (!hasVisibleArea()) {
    _display->setVisible(false);
    return;
  }
  _display->setVisible(true);
  _matrix.identity();
  // The order matters: the base matrix turns the stored picture upright, the mirror then works
  // with the upright cell width, and the pose is applied to the result.
  for (const Matrix* m : {&_baseMatrix, &_reverseMatrix, &_calcMatrix})
    if (!m->isIdentity()) _matrix.concat(*m);
  _passiveMatrixs.forEach([this](Matrix& m) {
    if (!m.isIdentity()) _matrix.concat(m);
  });
  double px = x(), py = y();
  // These offsets are added for drawing and leave x and y alone, so they vanish as soon as the
  // part that put them removes its entry.
  _passiveOffsets.forEach([&](MxPoint& p) {
    px += p.x;
    py += p.y;
  });
  px += px > 0 ? 1e-7 : -1e-7;
  py += py > 0 ? 1e-7 : -1e-7;
  _point.make(px, py, _point.z);
  _matrix.translate(px, py);
  commitMatrix();
}

void MxPart::destroy(bool dispose) {
  animQueue.clear();
  links.clear();
  _effectNodes.clear();
  MxSprite::destroy(dispose);
}

// Drops the cursors without calling playCallBack for them.
void MxPart::finality() {
  animQueue.clear();
}

// ---------------------------------------------------------------- slots and links

void MxPart::addLink(const LinkRef& link) {
  if (link) links.push_back(link);
}

void MxPart::dropLink(const MxPart* part) {
  for (auto it = links.begin(); it != links.end(); ++it)
    if (partOf(*it) == part) {
      links.erase(it);
      return;
    }
}

SlotRef MxPart::getCurCellSlotById(const std::string& id) const {
  // Tested before the cell, so the default slot can be found even while the part shows nothing.
  if (defaultSlot && id == defaultSlot->id()) return defaultSlot;
  if (!curCell) return nullptr;
  return curCell->getSlotById(id);
}

// Looks at the default cell of the current facing, whatever cell is being shown, unlike
// getCurCellSlotById.
SlotRef MxPart::getDefaultCellSlotById(const std::string& id) const {
  if (defaultSlot && id == defaultSlot->id()) return defaultSlot;
  if (!curFacing) return nullptr;
  PartCellInfoRef cell = curFacing->getDefaultCell();
  return cell ? cell->getSlotById(id) : nullptr;
}

// Searches the default cells of the other part for a plug, which must be a keyway or a paste slot,
// and takes the first that fits. For a given plug, a paste aimed at this part's default slot is
// tried before the slots of its cells. The pair holds this part's slot first and the other part's
// second.
std::optional<MxPart::SlotPair> MxPart::matchLinks(const MxPart& otherPart) const {
  if (&otherPart == this || !_partInfo || !otherPart._partInfo) return std::nullopt;
  for (const auto& otherFacing : otherPart._partInfo->facings) {
    PartCellInfoRef otherCell = otherFacing ? otherFacing->getDefaultCell() : nullptr;
    if (!otherCell) continue;  // a facing without cells offers no plug
    for (const auto& plug : otherCell->links) {
      if (!plug || (plug->type() != Slot::TYPE_KEYWAY && plug->type() != Slot::TYPE_PASTE)) continue;
      if (defaultSlot && plug->id() == defaultSlot->id() && plug->type() == Slot::TYPE_PASTE)
        return SlotPair{defaultSlot, plug};
      for (const auto& facing : _partInfo->facings) {
        PartCellInfoRef cell = facing ? facing->getDefaultCell() : nullptr;
        if (!cell) continue;
        for (const auto& socket : cell->links)
          if (socket && socket->isMatch(*plug)) return SlotPair{socket, plug};
      }
    }
  }
  return std::nullopt;
}

MxPart* MxPart::findRootPart(MxPart* beginPart) {
  // Links that close a loop cannot lead further up than the parts there are.
  MxPart* part = this;
  for (size_t steps = 0; steps < 256; ++steps) {
    MxPart* up = nullptr;
    // Climbs through links of type 0, taking the first usable one. beginPart is barred as a step,
    // so a search started beside it does not go up through it.
    for (const auto& link : part->links) {
      if (!link || link->type != 0) continue;
      MxPart* target = partOf(link);
      if (target && target != beginPart && target != part) {
        up = target;
        break;
      }
    }
    if (!up) return part;
    part = up;
  }
  return part;
}

// Finds the slot by which this part hangs on its parent. The link holds a slot object, but the id
// is looked up again in the current cell because the same slot can lie elsewhere there. Null when
// the link names no such slot or the cell lacks it.
SlotRef MxPart::findDriverSLot() const {
  auto link = _boneTree->data.as<Link>();
  if (!link || !link->linkSlot) return nullptr;
  return getCurCellSlotById(link->linkSlot->id());
}

// Moves the whole subtree by the same delta, so the joints between its parts stay closed.
void MxPart::offset(const Point& delta) {
  setX(x() + delta.x);
  setY(y() + delta.y);
  for (size_t i = 0; i < _boneTree->childs.size(); ++i)
    if (MxPart* below = partOf(_boneTree->childs[i]->data.as<Link>())) below->offset(delta);
}

// Builds the tree depth first. The order list doubles as the set of visited parts, so the caller
// starts with an empty one; links that form a loop are cut at a part already listed, and whichever
// part reaches another first becomes its parent.
void MxPart::initBoneTree(std::vector<std::shared_ptr<MxPart>>& order) {
  order.push_back(std::static_pointer_cast<MxPart>(shared_from_this()));
  // The tree is rebuilt from here: children of an earlier tree go.
  for (const auto& old : _boneTree->childs)
    if (old && old->parentNode() == _boneTree) old->parent.reset();
  _boneTree->childs.clear();
  for (size_t i = 0; i < links.size(); ++i) {
    LinkRef link = links[i];
    MxPart* target = partOf(link);
    if (!target || !target->exists()) continue;
    bool visited = std::any_of(order.begin(), order.end(), [&](const auto& p) { return p.get() == target; });
    if (visited) continue;
    // The child's node carries the link it was reached by; assembling and findDriverSLot read the
    // two slots of the joint from it.
    target->_boneTree->data = Value(link);
    if (_boneTree->add(target->_boneTree)) target->initBoneTree(order);
  }
}

// A slot point is a fraction of the uncropped size, and ox, oy are taken off to get cell
// coordinates. With an original width of 100, point 0.5 and ox 10, x is 40; in a reversed cell 60
// wide it becomes 20.
Point MxPart::anchorOf(const Slot& slot, const CellInfo& cell, bool mirrored) const {
  double ax = cell.originalWidth * slot.point().x - cell.ox;
  double ay = cell.originalHeight * slot.point().y - cell.oy;
  if (mirrored && curFacing && curFacing->reverse) ax = cell.width - ax;
  return Point(cut(ax), cut(ay));
}

// Lays out the rest pose from the top down, placing each child so that its anchor falls on the
// parent's. The parent's own x and y must be settled before its children are reached.
void MxPart::initAssembling(MxPart* rootPart) {
  _calcMatrix.identity();
  for (size_t i = 0; i < _boneTree->childs.size(); ++i) {
    LinkRef link = _boneTree->childs[i]->data.as<Link>();
    MxPart* child = partOf(link);
    if (!child || !child->curCell) continue;
    SlotRef ps = link->slot ? getCurCellSlotById(link->slot->id()) : nullptr;
    SlotRef cs = link->linkSlot ? child->curCell->getSlotById(link->linkSlot->id()) : nullptr;
    // A slot missing on either side (missing material) leaves the child where it is.
    if (!ps || !cs || !curCell) continue;
    Point a = child->anchorOf(*cs, *child->curCell, true);
    if (cs->type() != Slot::TYPE_PASTE) {
      // The pivot is kept as a fraction of the size, so a jointed child turns about its joint; a
      // size of zero is skipped to avoid the division.
      if (child->width() > 0) child->_pivot.x = a.x / child->width();
      if (child->height() > 0) child->_pivot.y = a.y / child->height();
    }
    Point p = anchorOf(*ps, *curCell, true);
    // With the parent at x 5, its anchor at 30 and the child's at 12, the child goes to 23.
    double nx = cut(cut(p.x) + x() - cut(a.x));
    double ny = cut(cut(p.y) + y() - cut(a.y));
    child->setX(nx);
    child->setY(ny);
    // A child that would land left of or above the origin pushes the whole tree back: at nx -4 all
    // parts move 4 to the right. This child moves along, so its own children are then placed from
    // the shifted position.
    if ((nx < 0 || ny < 0) && rootPart) {
      tmpPoint = Point(nx < 0 ? -nx : 0, ny < 0 ? -ny : 0);
      rootPart->offset(tmpPoint);
    }
    child->initAssembling(rootPart);
  }
}

void MxPart::hold(const AnimHoldInfoRef& holdInfo) {
  unhold();
  _holdInfo = holdInfo;
}

// Records which objects carry an entry keyed by root, once per object. pose walks this list to
// take the entries back, so an offset or matrix put on another object without this call would stay
// on it.
void MxPart::addEffectNode(MxObject* root, MxObject* node) {
  if (!root || !node) return;
  auto& list = root->effectNodes();
  for (const auto& w : list)
    if (w.lock().get() == node) return;
  list.push_back(std::static_pointer_cast<MxObject>(node->shared_from_this()));
}

void MxPart::deformation(const AnimFrameInfo& frame, double ax, double ay, Matrix& m) const {
  m.identity();
  double w = curCell ? curCell->width : 0, h = curCell ? curCell->height : 0;
  PoseMatrix::deform(m, frame, ax, ay, w, h);
}

// Moves the children after this part was posed or moved. root is the part whose pose is spreading
// and the key for what it leaves on others. only narrows the direct children, since the deeper
// calls pass null and take in the whole subtree.
void MxPart::assembling(MxObject* root, const AnimFrameInfo* frame, MxObject* only) {
  const double ip = ConfigInfo::instance()->imagePixel;
  for (size_t i = 0; i < _boneTree->childs.size(); ++i) {
    LinkRef link = _boneTree->childs[i]->data.as<Link>();
    MxPart* child = partOf(link);
    if (!child || (only && only != child)) continue;
    if (!link->slot || !link->linkSlot || !curCell) continue;
    SlotRef ps = getCurCellSlotById(link->slot->id());
    if (!ps || !child->curCell) continue;
    SlotRef cs = child->curCell->getSlotById(link->linkSlot->id());
    if (!cs) continue;

    Point a = child->anchorOf(*cs, *child->curCell, true);
    // A jointed child may itself be turned, so the place of its anchor is taken after its own
    // pose. A pasted child keeps the plain anchor.
    if (cs->type() != Slot::TYPE_PASTE && !child->_calcMatrix.isIdentity())
      a = child->_calcMatrix.transformPoint(a);
    Point fp = anchorOf(*ps, *curCell, true);
    Point q = _calcMatrix.isIdentity() ? fp : _calcMatrix.transformPoint(fp);
    // How far this part's pose has carried the socket from its rest place; dx and dy below tell
    // how far the child is from where it belongs.
    double ddx = q.x - fp.x, ddy = q.y - fp.y;
    // With this part at x 10, the socket at 30 and the child's anchor at 8, the child belongs at
    // 32.
    double tx = cut(x() + q.x - a.x), ty = cut(y() + q.y - a.y);
    double dx = child->x() - tx, dy = child->y() - ty;

    bool offsetApplied = false;
    if (frame && (frame->ox != 0 || frame->oy != 0)) {
      addEffectNode(root, child);
      child->passiveOffsets().put(root).make(frame->ox * ip, frame->oy * ip, 0);
      offsetApplied = true;
    }
    // Nothing has moved, so the subtree can be skipped, unless a frame offset was just put on the
    // child and has to reach the parts below it too.
    if (!beyond(ddx) && !beyond(ddy) && !beyond(dx) && !beyond(dy)) {
      if (offsetApplied) child->assembling(root, frame, nullptr);
      continue;
    }
    child->setX(tx);
    child->setY(ty);
    // The deformation goes to children pasted directly on the posed part when the pose moves their
    // socket. Others just follow to the new position.
    if (root != this || cs->type() != Slot::TYPE_PASTE || !(beyond(ddx) || beyond(ddy)) || !frame) {
      child->assembling(root, frame, nullptr);
      continue;
    }
    // Pasted onto the part being posed: the child takes its deformation.
    addEffectNode(root, child);
    SlotRef own = child->getCurCellSlotById(link->linkSlot->id());
    Point around = own ? child->anchorOf(*own, *child->curCell, true) : Point();
    Matrix& m = child->passiveMatrixs().put(root);
    deformation(*frame, around.x, around.y, m);
    child->assembling(root, frame, nullptr);
  }
  assembleHold(root, frame, only);
}

// Seats a held character so that its grip point, hx and hy, falls on the grip point of this part,
// g. A gone target, or one that is no MxBundle, is ignored.
void MxPart::assembleHold(MxObject* root, const AnimFrameInfo* frame, MxObject* only) {
  if (!_holdInfo) return;
  auto target = _holdInfo->target.lock();
  auto* held = dynamic_cast<MxBundle*>(target.get());
  if (!held || (only && only != held)) return;
  const double ip = ConfigInfo::instance()->imagePixel;
  const AnimHoldInfo& h = *_holdInfo;
  double cx = held->pivot().x, cy = held->pivot().y;
  // A hold with all its values at their defaults says nothing about the centre, so the held
  // character's own pivot counts instead.
  bool neutral = h.chamferX == 0 && h.chamferY == 0 && h.sx == 1 && h.sy == 1 && h.centerx == 0.5 &&
                 h.centery == 0.5;
  if (!neutral) {
    if (h.centerx != kNotSet) cx = h.centerx;
    if (h.centery != kNotSet) cy = h.centery;
  }
  // With an original width of 80, a centre of 0.5 and a scaled offset of 10, the grip lies at 30;
  // a reversed character has it at 50.
  double hx = held->originalWidth() * cx - h.ox * ip;
  double hy = held->originalHeight() * cy - h.oy * ip;
  if (held->reverse()) hx = held->originalWidth() - hx;
  hx = cut(hx);
  hy = cut(hy);

  double gx = 0, gy = 0;
  SlotRef ds = findDriverSLot();
  if (isBoneRoot() || (ds && ds->type() == Slot::TYPE_PASTE)) {
    gx = _pivot.x * width();
    gy = _pivot.y * height();
  } else if (ds && curCell) {
    gx = curCell->originalWidth * ds->point().x - curCell->ox;
    gy = curCell->originalHeight * ds->point().y - curCell->oy;
  }
  if (curFacing && curFacing->reverse) gx = width() - gx;
  Point g(cut(gx), cut(gy));
  if (!_calcMatrix.isIdentity()) g = _calcMatrix.transformPoint(g);
  double tx = cut(x() + g.x - hx), ty = cut(y() + g.y - hy);
  if (frame && (frame->ox != 0 || frame->oy != 0)) {
    addEffectNode(root, held);
    held->passiveOffsets().put(root).make(frame->ox * ip, frame->oy * ip, 0);
  }
  held->setX(tx);
  held->setY(ty);
  // Only the part being posed hands on its deformation; a part merely carried along just moves
  // what it holds. An identity matrix is not stored, which spares an entry to take back later.
  if (root == this && frame) {
    Matrix m;
    deformation(*frame, hx, hy, m);
    if (!m.isIdentity()) {
      addEffectNode(root, held);
      held->passiveMatrixs().put(root) = m;
    }
  }
}

// ---------------------------------------------------------------- pose

void MxPart::play(const AnimFrameTweenRef& anim, int index, Completion callback) {
  if (!anim) return;
  // An index outside the queue, such as the -1 that animate passes, appends. Position matters
  // because updateAnimation copies the frames in queue order.
  if (index < 0 || index >= static_cast<int>(animQueue.size()))
    animQueue.push_back(anim);
  else
    animQueue.insert(animQueue.begin() + index, anim);
  // A cursor given without a completion keeps the one of the actions playing.
  if (callback) playCallBack = std::move(callback);
}

void MxPart::updateAnimation(double passedTime) {
  // Finished cursors left null places behind in the last step; they go now.
  animQueue.erase(std::remove(animQueue.begin(), animQueue.end(), nullptr), animQueue.end());
  dirty = false;
  size_t n = animQueue.size();
  mergeAnimFrame.reset();
  for (size_t i = 0; i < animQueue.size(); ++i) {
    const AnimFrameTweenRef& cursor = animQueue[i];
    if (!cursor) continue;
    if (AnimFrameInfo* frame = cursor->nextFrame(passedTime)) {
      _curAnim = cursor;
      mergeAnimFrame.copyFrom(*frame);
      dirty = true;
    }
  }
  // There were cursors but none had a frame to give, so the queue is dropped as a whole.
  if (n != 0 && !dirty) animQueue.clear();
  // A frame whose cell is FRAME_NONE lets time pass in its cursor while the part keeps the pose it
  // has.
  if (dirty && !(mergeAnimFrame.cell && *mergeAnimFrame.cell == AnimFrameInfo::FRAME_NONE)) {
    _curAnimFrame->copyFrom(mergeAnimFrame);
    calcFrame();
  }
  for (size_t i = 0; i < animQueue.size(); ++i) {
    AnimFrameTweenRef cursor = animQueue[i];
    if (!cursor || !cursor->finished()) continue;
    // The place is nulled, not erased, because the callback may call play and change the queue;
    // erasing here would shift the entries still to be visited. The local copy of the cursor keeps
    // it alive if the vector reallocates.
    animQueue[i] = nullptr;
    if (playCallBack) playCallBack(cursor);
  }
}

// Accepts a list of keys, a single key frame or a map of changes. Lists and timed keys are queued
// as cursors, while a key without a duration is applied at once.
void MxPart::animate(const Value& anim, double duration) {
  auto& pool = ObjectPool<AnimFrameTween>::getPool();
  if (anim.isArray()) {
    auto list = std::make_shared<std::vector<AnimFrameInfoRef>>();
    for (size_t i = 0; i < anim.length(); ++i) {
      Value element = anim.at(i);
      if (auto key = element.as<AnimFrameInfo>()) {
        list->push_back(key);
      } else if (!element.isNullish()) {
        // A map names just what changes, so it is laid over the current frame and not over the key
        // before it in the list.
        auto laid = std::make_shared<AnimFrameInfo>(*_curAnimFrame);
        laid->copyAnim(element);
        list->push_back(laid);
      } else if (!list->empty()) {
        // A null element repeats the key before it, and nulls at the start are dropped: null, A,
        // null becomes A, A.
        list->push_back(list->back());
      }
    }
    if (list->empty()) return;
    AnimFrameTweenRef cursor = pool.borrowObject();
    cursor->reset(anim, list, *_curAnimFrame, 0, reverse(), {}, true);
    play(cursor, -1, {});
    return;
  }
  auto k = std::make_shared<AnimFrameInfo>();
  if (auto key = anim.as<AnimFrameInfo>()) {
    k->copyFrom(*key);
  } else if (anim.isMap()) {
    k->copyFrom(*_curAnimFrame);
    k->copyAnim(anim);
  } else {
    return;
  }
  if (duration > 0) {
    // Converts time into a number of frames: if a full frame took 40, a duration of 200 would give
    // 5.
    k->duration = duration / MxGlobal::fullFrameDelay;
    AnimFrameTweenRef cursor = pool.borrowObject();
    cursor->reset(anim, std::make_shared<std::vector<AnimFrameInfoRef>>(1, k), *_curAnimFrame, 0, reverse(), {},
                  true);
    play(cursor, -1, {});
  } else {
    k->duration = 1;
    _curAnimFrame->copyFrom(*k);
    dirty = true;
    calcFrame();
  }
}

void MxPart::calcFrame() {
  if (!_parent.lock() || !_curAnimFrame) return;
  AnimFrameInfo& f = *_curAnimFrame;
  if (f.cell && *f.cell == AnimFrameInfo::FRAME_NONE) return;
  // Equal skew on both axes is a rotation, so 30 becomes chamferX and chamferY 30, replacing what
  // they held. Clearing rotate keeps it from being folded in again when the same frame returns.
  if (f.rotate != 0) {
    f.chamferX = f.chamferY = f.rotate;
    f.rotate = 0;
  }
  if (!(curFacing && samePose(f, *frontFrameInfo, curFacing->degree))) pose(f);
  // Copied after pose, which still compares the new layer request with the old one. pose may also
  // have zeroed the offsets, so a following frame with a new offset counts as a change.
  frontFrameInfo->copyFrom(f);
  dirty = false;
}

void MxPart::pose(AnimFrameInfo& f) {
  MxBundle* owner = bundle();
  const AnimFrameInfo& fi = *frontFrameInfo;
  // This copy is what the children receive; its offsets are scaled by the part ratio further down
  // while the frame keeps its own.
  baseFrameInfo.copyFrom(f);
  image().readjustSize();
  _calcMatrix.identity();
  const double ip = ConfigInfo::instance()->imagePixel;
  const PartRatioRef ratio = owner ? partRatio(owner->bundleInfo()) : nullptr;

  // The entries this part's previous pose pushed onto others (and itself) go.
  for (const auto& node : _effectNodes)
    if (auto held = node.lock())
      if (MxSprite* sprite = held->asSprite()) {
        sprite->passiveMatrixs().remove(this);
        sprite->passiveOffsets().remove(this);
      }
  _passiveMatrixs.remove(this);
  _passiveOffsets.remove(this);
  _effectNodes.clear();

  // Facing: -2 and -3 step left and right through the table.
  double fc = f.facing;
  if (!hFacingtab.empty()) {
    if (fc == AnimFrameInfo::FACING_LEFT)
      fc = leftFacing();
    else if (fc == AnimFrameInfo::FACING_RIGHT)
      fc = rightFacing();
  }
  if (fc != kNotSet && curFacing && fc != curFacing->degree) {
    switchFacing(static_cast<int>(fc), false);
    if (isBoneRoot() && owner) owner->setF(fc);
  }

  // Layer.
  if (owner && f.front != fi.front && f.front && f.front != alias()) {
    if (*f.front == Slot::ID_NONE) {
      owner->setChildIndex(this, 0);
    } else if (MxObjectRef other = owner->getChildByAlias(f.front)) {
      int i = owner->getChildIndex(other->asSprite()), j = owner->getChildIndex(this);
      // Puts the part directly after the other in display order. With the other at 3 and this at
      // 1, taking this out moves the other to 2, so 3 is right; with this at 5 nothing shifts, so
      // it is 4.
      if (i >= 0 && j >= 0) owner->setChildIndex(this, j < i ? i : i + 1);
    }
  }

  // Cell.
  if (!curFacing) return;
  // A frame without a cell keeps the one shown, or takes the facing's default if there is none. An
  // unknown id gives a null cell, which switchCell ignores.
  if (!curCell || (f.cell && f.cell != curCell->id))
    switchCell(f.cell ? curFacing->getCell(*f.cell) : curFacing->getDefaultCell());
  if (!curCell) return;  // nothing shown, nothing to pose
  const PartCellInfo& cell = *curCell;
  const double cw = cell.width, ch = cell.height;

  // Pivot.
  double px = _originalPivot.x * cw, py = _originalPivot.y * ch;
  SlotRef ds = findDriverSLot();
  // A root or pasted part turns about the frame's centre, else the frame's slot, else its original
  // pivot. A jointed part turns about the slot it hangs by, whatever centre the frame names.
  if (isBoneRoot() || (ds && ds->type() == Slot::TYPE_PASTE)) {
    if (f.centerx != kNotSet || f.centery != kNotSet) {
      if (f.centerx != kNotSet) px = f.centerx * cw;
      if (f.centery != kNotSet) py = f.centery * ch;
    } else if (f.slot && (tmpSlot = getCurCellSlotById(*f.slot))) {
      px = cell.originalWidth * tmpSlot->point().x - cell.ox;
      py = cell.originalHeight * tmpSlot->point().y - cell.oy;
    }
  } else if (ds) {
    px = cell.originalWidth * ds->point().x - cell.ox;
    py = cell.originalHeight * ds->point().y - cell.oy;
  }
  // At a cell width of 40, a centre of 0.25 gives 10; reversed it is 30, and the pivot becomes
  // 0.75.
  if (curFacing->reverse) px = cw - px;
  if (cw > 0) _pivot.x = px / cw;
  if (ch > 0) _pivot.y = py / ch;
  tmpPoint = Point(px, py);
  const double fx = cut(px), fy = cut(py);

  // Scale, then skew, about the pivot.
  PoseMatrix::deform(_calcMatrix, f, fx, fy, cw, ch);

  // Corners: fractions of the cell size by which each corner moves outwards.
  if (f.ax != 0 || f.ay != 0 || f.bx != 0 || f.by != 0 || f.cx != 0 || f.cy != 0 || f.dx != 0 || f.dy != 0) {
    Image& shown = image();
    // Corners 0 to 3 run top left, top right, bottom left, bottom right. At a cell width of 50, bx
    // 0.2 puts the top right corner at x 60.
    if (f.ax != 0 || f.ay != 0) shown.setPosition(0, -cw * f.ax, -ch * f.ay);
    if (f.bx != 0 || f.by != 0) shown.setPosition(1, cw * (f.bx + 1), -ch * f.by);
    if (f.cx != 0 || f.cy != 0) shown.setPosition(2, -cw * f.cx, ch * (f.cy + 1));
    if (f.dx != 0 || f.dy != 0) shown.setPosition(3, cw * (f.dx + 1), ch * (f.dy + 1));
    shown.resetTexCoords();
  }

  // Offsets: the root part of a non-looped action moves the whole character.
  if (f.ox != 0 || f.oy != 0) {
    double rx = ratio ? ratio->ox : 1, ry = ratio ? ratio->oy : 1;
    if (_curAnim && !_curAnim->looped && isBoneRoot() && owner) {
      // The character takes the offset here, so it is zeroed in both frames; otherwise the part
      // and its children would be shifted a second time.
      owner->poseOffset(rx * f.ox, ry * f.oy);
      baseFrameInfo.ox = baseFrameInfo.oy = 0;
      f.ox = f.oy = 0;
    } else {
      baseFrameInfo.ox = rx * f.ox;
      baseFrameInfo.oy = ry * f.oy;
      // Kept apart from x and y under the part's own key, so the next pose can remove it and
      // offsets do not add up.
      _passiveOffsets.put(this).make(ip * baseFrameInfo.ox, ip * baseFrameInfo.oy, 0);
    }
  }

  // Holding.
  if (f.effects) {
    // A hold name the character does not know leaves the present hold as it is.
    if (*f.effects == Slot::ID_NONE)
      unhold();
    else if (owner)
      if (AnimHoldInfoRef h = owner->getHoldInfo(*f.effects)) hold(h);
  }

  // Comes last because the children are seated by the final cell, position and matrix of this
  // part, and the hold set just above is seated along with them.
  assembling(this, &baseFrameInfo, nullptr);
}

}  // namespace tarvine
