#pragma once
// What a Painter draws, one operation at a time, and how it reaches the
// target's pixels:
//   - a composite: a source (a view of premultiplied pixels, or a solid
//     colour) mapped onto a rectangle of device pixels, optionally through
//     an a8 coverage mask of that rectangle, drawn OVER with one pixman call
//     (per band);
//   - a vector operation: a function drawing with Cairo, given the context
//     set to a matrix and to the clip.
// A composite whose clip is more than a pixel rectangle (a turned clip), or
// whose target pixels cannot be written directly, is drawn through Cairo
// with the same source and mask, the clip applied there.
//
// run() carries out one operation at once. add() records; replay() carries
// out the recorded operations in order, runs of composites spread over
// worker threads in horizontal bands of the target (each band its own
// pixman images over disjoint rows; sources and masks are only read), and
// vector operations on the calling thread between them.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/BitmapData.h"
#include "platform/runtime/Matrix.h"
#include "platform/runtime/Rectangle.h"

union pixman_image;

namespace platform {

class DrawList {
 public:
  // A rectangle of device pixels, [x0, x1) x [y0, y1).
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    Box intersect(const Box& o) const;
  };
  // The clip: its pixel bounds, and the chain of turned rectangles (node,
  // -1 for none) that further limit it.
  struct Clip {
    Box box;
    int node = -1;
  };
  enum class Extend { None, Pad, Repeat };

  struct Op {
    bool vector = false;
    Clip clip;
    // Composite.
    Box area;                                            // inside clip.box
    BitmapDataRef keep;                                  // owner of the source pixels
    std::shared_ptr<const std::vector<uint8_t>> copied;  // or their copy
    const uint8_t* bits = nullptr;                       // source view (null: solid colour)
    int srcWidth = 0, srcHeight = 0, srcStride = 0;
    uint32_t rgb = 0;  // solid colour
    double alpha = 1;  // of the colour, or of the source where there is no mask
    bool transformed = false;
    // transformed: source pixel = transform(device point - area origin);
    // else the source pixel at the area's origin is (srcX, srcY).
    Matrix transform;
    int srcX = 0, srcY = 0;
    bool smooth = true;
    Extend extend = Extend::None;
    std::shared_ptr<const std::vector<uint8_t>> mask;  // a8 over area, alpha included
    int maskStride = 0;
    // Vector.
    std::function<void(cairo_t*)> draw;
    Matrix matrix;
  };

  // cr: the context drawn through. bits: the target's ARGB32 (or RGB24 when
  // opaque) pixels, null when they cannot be written directly.
  DrawList(cairo_t* cr, uint8_t* bits, int width, int height, int stride, bool opaque);
  ~DrawList();
  DrawList(const DrawList&) = delete;
  DrawList& operator=(const DrawList&) = delete;

  // A turned clip rectangle r (at matrix m) below parent; returns its node.
  int addClipNode(int parent, const Matrix& m, const Rectangle& r);

  void run(Op op);
  void add(Op op);
  size_t size() const { return ops_.size(); }
  // Carries out and forgets what was recorded, with up to `threads` threads.
  void replay(int threads);
  // Tells Cairo the target's pixels changed (call when done drawing).
  void finish();

 private:
  struct ClipNode {
    int parent;
    Matrix matrix;
    Rectangle rect;
  };
  bool direct(const Op& op) const { return !op.vector && bits_ && op.clip.node < 0; }
  void viaCairo(const Op& op);
  void markWritten();
  // A source lying in the target's own pixels is copied first.
  void detachFromTarget(Op& op) const;
  void applyClip(const Clip& clip);
  void compositeBands(size_t begin, size_t end, int threads);

  cairo_t* cr_;
  uint8_t* bits_;
  int width_, height_, stride_;
  bool opaque_;
  bool written_ = false;                  // pixels changed behind Cairo's back since it last knew
  pixman_image* target_ = nullptr;        // over the whole target
  const uint8_t* targetBegin_ = nullptr;  // the target's memory, when it is an image
  const uint8_t* targetEnd_ = nullptr;
  std::vector<ClipNode> nodes_;
  std::vector<Op> ops_;
};

}  // namespace platform
