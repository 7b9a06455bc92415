#pragma once

// An image made of bitmaps, one per scale factor, sized in device-independent units (pixels divided by the
// scale). Copies share the set of representations: a representation added through one copy is seen by all.
//
//   gfx::MultiScaleImage image;
//   image.AddRepresentation(gfx::ImageRep(std::move(bitmap_2x), 2.0f));   // 64 x 64 pixels: 32 x 32 units
//   const gfx::ImageRep* rep = image.GetRepresentation(1.5f);             // the 2x one serves 1.5
//
// Created and used on one thread; the set itself is not locked.

#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/ui/gfx/bitmap.h"

namespace gfx {

class ImageRep {
 public:
  ImageRep() = default;
  // A scale of 0 counts as 1.
  ImageRep(Bitmap bitmap, float scale);

  const Bitmap& bitmap() const { return bitmap_; }
  float scale() const { return scale_; }
  // Device-independent size: pixels divided by the scale, rounded down.
  int width() const;
  int height() const;
  bool is_null() const { return bitmap_.empty(); }

 private:
  Bitmap bitmap_;
  float scale_ = 1.0f;
};

class MultiScaleImage {
 public:
  // An image without representations.
  MultiScaleImage();
  MultiScaleImage(const MultiScaleImage&);
  MultiScaleImage& operator=(const MultiScaleImage&);
  ~MultiScaleImage();

  // One made of `rep` alone.
  static MultiScaleImage CreateFromRep(ImageRep rep);

  bool IsEmpty() const;
  // Replaces a representation of the same scale, else appends. A null representation is not added.
  void AddRepresentation(ImageRep rep);
  // In the order they were added.
  const std::vector<ImageRep>& image_reps() const;
  // The representation that serves `scale`: that scale's own, else the smallest larger one, else the largest
  // of all. Null when the image is empty.
  const ImageRep* GetRepresentation(float scale) const;
  // Of the representation that serves scale 1; 0 x 0 when empty.
  int width() const;
  int height() const;
  // Whether both share one set of representations.
  bool SharesStorageWith(const MultiScaleImage& other) const { return storage_ == other.storage_; }

 private:
  struct Storage;

  scoped_refptr<Storage> storage_;
};

}  // namespace gfx
