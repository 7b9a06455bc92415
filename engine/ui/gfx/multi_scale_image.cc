/*
 * Keeps the representations in a reference-counted set that copies of an image point to. Sizes and
 * lookups go through GetRepresentation, which picks one by scale.
 */
#include "engine/ui/gfx/multi_scale_image.h"

#include <utility>

namespace gfx {

struct MultiScaleImage::Storage : public base::RefCounted<Storage> {
  std::vector<ImageRep> reps;

 private:
  friend class base::RefCounted<Storage>;
  // Private, so that only releasing the last reference deletes the set.
  ~Storage() = default;
};

ImageRep::ImageRep(Bitmap bitmap, float scale) : bitmap_(std::move(bitmap)), scale_(scale == 0.0f ? 1.0f : scale) {}

// The cast truncates: 65 pixels at scale 2 give 32 units.
int ImageRep::width() const { return static_cast<int>(bitmap_.width() / scale_); }
int ImageRep::height() const { return static_cast<int>(bitmap_.height() / scale_); }

// Even an empty image has a set, so the methods use storage_ without a null check.
MultiScaleImage::MultiScaleImage() : storage_(base::MakeRefCounted<Storage>()) {}
MultiScaleImage::MultiScaleImage(const MultiScaleImage&) = default;
MultiScaleImage& MultiScaleImage::operator=(const MultiScaleImage&) = default;
MultiScaleImage::~MultiScaleImage() = default;

// static
MultiScaleImage MultiScaleImage::CreateFromRep(ImageRep rep) {
  MultiScaleImage image;
  image.AddRepresentation(std::move(rep));
  return image;
}

bool MultiScaleImage::IsEmpty() const { return storage_->reps.empty(); }

void MultiScaleImage::AddRepresentation(ImageRep rep) {
  if (rep.is_null()) return;
  for (ImageRep& existing : storage_->reps) {
    if (existing.scale() == rep.scale()) {
      existing = std::move(rep);
      return;
    }
  }
  // Appending may move the elements, so pointers from GetRepresentation can dangle after an
  // addition through any copy.
  storage_->reps.push_back(std::move(rep));
}

const std::vector<ImageRep>& MultiScaleImage::image_reps() const { return storage_->reps; }

const ImageRep* MultiScaleImage::GetRepresentation(float scale) const {
  const ImageRep* smallest_larger = nullptr;
  const ImageRep* largest = nullptr;
  for (const ImageRep& rep : storage_->reps) {
    if (rep.scale() == scale) return &rep;
    // With scales 1, 2 and 3, asking for 1.5 gives 2; asking for 4 finds none larger and falls
    // back to 3.
    if (rep.scale() > scale && (!smallest_larger || rep.scale() < smallest_larger->scale())) smallest_larger = &rep;
    if (!largest || rep.scale() > largest->scale()) largest = &rep;
  }
  return smallest_larger ? smallest_larger : largest;
}

int MultiScaleImage::width() const {
  const ImageRep* rep = GetRepresentation(1.0f);
  return rep ? rep->width() : 0;
}

int MultiScaleImage::height() const {
  const ImageRep* rep = GetRepresentation(1.0f);
  return rep ? rep->height() : 0;
}

}  // namespace gfx
