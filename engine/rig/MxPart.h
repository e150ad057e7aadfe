#pragma once
// One textured part of a character (head, arm, ...): an engine Image that
// shows one cell of the part's current facing, joined to the other parts of
// its character by links between slots, and posed every frame by the key
// frames its cursors produce.
//
// Facings: setting the part record adds the mirrored facings to it and
// fills hFacingtab, the ascending table of every facing degree. A facing
// shows the atlas regions named "<degree>#<cell id>" of its own atlas; a
// mirrored facing (reverse) shows the regions of the unmirrored one drawn
// flipped by the mirror matrix. switchFacing(d, force) turns the part and
// every part below it in the bone tree: with force each takes degree d,
// without it each mirrors itself; a part that lacks that facing, its atlas
// or a layer for it hides (exists false) until a later turn finds one.
//
// Cells: switchCell shows a cell of the current facing, takes its size and
// base pose (a cell stored turned in the atlas is turned back a quarter
// unless its region already draws upright) and lets the parent part
// re-attach it. A part whose region is missing keeps its cell; a part that
// never found one shows nothing and is not posed (logged once).
//
// Slots and links: a slot's anchor is its point times the untrimmed cell
// size minus the trim offset, mirrored with a mirrored facing, cut to four
// decimals. matchLinks pairs a socket of this part with a plug of another
// (a paste plug named after this part's anchor slot "#alias" is pasted
// there first). The bone tree holds in each part's node the link the part
// hangs by; initAssembling lays the tree out once, assembling re-attaches
// the parts below a part after every pose of it and stops at children that
// did not move; a part can hold another character placed the same way.
//
// Pose: play enters cursors into animQueue; each frame the last cursor that
// produces a frame wins whole and calcFrame turns it into facing, layer,
// cell, pivot, a pose matrix (scale, then skew, about the pivot), corners,
// offsets, holds and the re-attachment of the parts below; a frame equal to
// the last one applied (and naming no cell) costs one comparison. Finished
// cursors leave the queue as null places that are dropped at the next step;
// the queue empties on the first step in which no cursor produces a frame.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/TreeNode.h"
#include "engine/model/AnimHoldInfo.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/BundleTextureAtlas.h"
#include "engine/model/Link.h"
#include "engine/model/PartInfo.h"
#include "engine/rig/Image.h"
#include "engine/rig/MxSprite.h"

namespace tarvine {

class AssetManager;
class MxBundle;

class MxPart : public MxSprite {
  PLATFORM_OBJECT(MxPart)
 public:
  using Completion = AnimFrameTween::Completion;
  using LinkRef = std::shared_ptr<Link>;
  // [a slot of this part, a slot of the other part] that fit together.
  using SlotPair = std::pair<SlotRef, SlotRef>;

  MxPart(Key key, std::shared_ptr<AssetManager> assetManager);
  ~MxPart() override;

  // The 16 x 16 texture every part shows until its first cell.
  static const platform::TextureRef& emptyTexture();

  // Phases.
  void reset() override {}
  void destroy(bool dispose = false) override;
  void draw(double passedTime) override;
  void finality() override;

  // Pose.
  void animate(const platform::Value& anim, double duration = 0) override;
  void updateAnimation(double passedTime) override;
  void calcFrame() override;
  virtual void play(const AnimFrameTweenRef& anim, int index = -1, Completion callback = {});

  // Slots, links and the bone tree.
  void assembling(MxObject* driverNode, const AnimFrameInfo* baseFrameInfo,
                  MxObject* onlyLinkNode = nullptr) override;
  virtual bool validateInfo(const PartInfoRef&) { return true; }
  virtual void addLink(const LinkRef& link);
  // Drops the first link whose target is part.
  virtual void dropLink(const MxPart* part);
  virtual SlotRef getCurCellSlotById(const std::string& id) const;
  // The slot of that id in the current facing's default cell (the anchor
  // slot for its own id); null without a facing or default cell.
  virtual SlotRef getDefaultCellSlotById(const std::string& id) const;
  virtual std::optional<SlotPair> matchLinks(const MxPart& otherPart) const;
  virtual MxPart* findRootPart(MxPart* beginPart);
  // Moves this part and every part below it by the offset.
  virtual void offset(const platform::Point& offset);
  virtual void initBoneTree(std::vector<std::shared_ptr<MxPart>>& order);
  virtual void initAssembling(MxPart* rootPart);
  virtual void hold(const AnimHoldInfoRef& holdInfo);
  virtual void unhold() { _holdInfo.reset(); }
  // Clears the front frame's layer name, so the next pose applies it again.
  virtual void resetLayer();
  // The slot this part hangs by in its current cell; null for the root.
  virtual SlotRef findDriverSLot() const;

  // Facings.
  virtual int leftFacing();
  virtual int rightFacing();
  // The entry of hFacingtab nearest to d (the first of equal distance);
  // throws std::out_of_range for an empty table.
  virtual int matchFacing(int d) const;
  virtual void switchFacing(int d, bool force = false);
  virtual void internalSwitchFacing(MxPart* startPart, int d, bool force = false);

  // Cells and textures.
  virtual void switchCell(const PartCellInfoRef& cell);
  // The current facing's cells as {name, id, target}; throws
  // NullReferenceError without a facing.
  virtual platform::Value getTextures();
  // The existing parts of the character as {name, id, target, root}.
  virtual platform::Value getOverlayTextures();

  const FacingInfoRef& getCurFacing() const { return curFacing; }
  const PartCellInfoRef& getCurCell() const { return curCell; }
  const PartInfoRef& partInfo() const { return _partInfo; }
  virtual void setPartInfo(const PartInfoRef& value);
  const BundleTextureAtlasRef& textureAtlas() const { return _textureAtlas; }
  virtual void setTextureAtlas(const BundleTextureAtlasRef& value);
  const TreeNode::Ref& boneTree() const { return _boneTree; }
  double f() const { return _f; }
  const AnimHoldInfoRef& holdInfo() const { return _holdInfo; }
  const platform::TextureRef& texture() const { return _texture; }

  // The character this part belongs to, or null.
  MxBundle* bundle() const;
  // Whether this part's node is the root of its bone tree.
  bool isBoneRoot() const { return _boneTree->isRoot(); }
  // The engine image the part draws through.
  Image& image() const;

  LinkRef defaultLink;
  std::vector<LinkRef> links;
  std::vector<int> hFacingtab;
  int curHFacingTabIndex = 0;
  Completion playCallBack;
  SlotRef tmpSlot;
  std::vector<AnimFrameTweenRef> animQueue;
  platform::Matrix tmpMatrix;
  MxPart* tmpPart = nullptr;
  SlotRef defaultSlot;
  // The key frame last applied, as assembling reads it.
  AnimFrameInfo baseFrameInfo;
  AnimFrameInfo mergeAnimFrame;
  std::shared_ptr<AssetManager> mAssetManager;

 protected:
  void attach() override;

  // The region name of a cell in the current facing.
  std::string regionName(const std::string& cellId) const;
  // The anchor of a slot in a cell (point x untrimmed size - trim offset),
  // mirrored with the current facing when asked, cut to four decimals.
  platform::Point anchorOf(const Slot& slot, const CellInfo& cell, bool mirrored) const;
  // Re-attaches this part through the part it hangs on, when there is one.
  void reattachToParent();
  // A scale and skew matrix of a frame about a point (the pasted-part and
  // held-character deformation).
  void deformation(const AnimFrameInfo& frame, double ax, double ay, platform::Matrix& m) const;
  void addEffectNode(MxObject* root, MxObject* node);
  void assembleHold(MxObject* root, const AnimFrameInfo* frame, MxObject* only);
  // Steps 4 to 15 of calcFrame: the pose of a frame that differs from the last.
  void pose(AnimFrameInfo& f);
  // Logs once per part that its material is missing.
  void missing(const std::string& what);
  // The character record's ratio entry for this part: looked up by alias
  // once per record and alias, not at every pose.
  const PartRatioRef& partRatio(const BundleInfoRef& record);

  PartInfoRef _partInfo;
  BundleTextureAtlasRef _textureAtlas;
  platform::TextureRef _texture;
  TreeNode::Ref _boneTree;
  FacingInfoRef curFacing;
  PartCellInfoRef curCell;
  AnimHoldInfoRef _holdInfo;
  double _f = AnimFrameInfo::NOT_SET;
  bool missingLogged_ = false;
  std::weak_ptr<const BundleInfo> ratioRecord_;
  Text ratioAlias_;
  PartRatioRef ratio_;
  bool ratioResolved_ = false;
};

using MxPartRef = std::shared_ptr<MxPart>;

}  // namespace tarvine
