/*
 * Implements an image value whose copies point at one shared storage block. An image made from PNG
 * bytes starts with those alone; the first request for representations decodes them and keeps the
 * result beside the bytes. No storage at all means an empty image, which is why the accessors test
 * the pointer before they lock the mutex.
 */
#include "engine/ui/image.h"

#include <mutex>
#include <optional>
#include <utility>

#include "engine/ui/gfx/png_codec.h"

namespace gfx {

// Whoever creates a block fills one of the two fields at once, so code that finds no reps may use
// png_1x without a null check.
struct Image::Storage {
  std::mutex mutex;
  std::optional<MultiScaleImage> reps;          // guarded by mutex
  scoped_refptr<base::RefCountedBytes> png_1x;  // guarded by mutex
};

Image::Image() = default;

Image::Image(const MultiScaleImage& image) : storage_(std::make_shared<Storage>()) { storage_->reps = image; }

Image::Image(const Image&) = default;
Image& Image::operator=(const Image&) = default;
Image::~Image() = default;

// static
Image Image::CreateFrom1xPNGBytes(scoped_refptr<base::RefCountedBytes> png) {
  Image image;
  if (png && png->size() > 0) {
    image.storage_ = std::make_shared<Storage>();
    image.storage_->png_1x = std::move(png);
  }
  return image;
}

bool Image::IsEmpty() const {
  if (!storage_) return true;
  std::lock_guard lock(storage_->mutex);
  // Once reps exist they decide: undecodable bytes count as not empty until the first decode has
  // failed.
  if (storage_->reps) return storage_->reps->IsEmpty();
  return !storage_->png_1x;
}

bool Image::HasMultiScaleImage() const {
  if (!storage_) return false;
  std::lock_guard lock(storage_->mutex);
  return storage_->reps.has_value() || storage_->png_1x;
}

MultiScaleImage Image::AsMultiScaleImage() const {
  if (!storage_) return MultiScaleImage();
  std::lock_guard lock(storage_->mutex);
  if (!storage_->reps) {
    // Set before decoding, so that bytes that fail leave an empty set and are not decoded again.
    storage_->reps.emplace();
    std::optional<Bitmap> bitmap = PngCodec::Decode(storage_->png_1x->front(), storage_->png_1x->size());
    if (bitmap) storage_->reps->AddRepresentation(ImageRep(std::move(*bitmap), 1.0f));
  }
  return *storage_->reps;
}

scoped_refptr<base::RefCountedBytes> Image::As1xPNGBytes() const {
  if (!storage_) return nullptr;
  std::lock_guard lock(storage_->mutex);
  if (storage_->png_1x) return storage_->png_1x;
  const ImageRep* rep = storage_->reps->GetRepresentation(1.0f);
  if (!rep || rep->is_null()) return nullptr;
  std::optional<std::vector<uint8_t>> png = PngCodec::Encode(rep->bitmap());
  if (!png) return nullptr;
  // Not kept: a representation added later through a shared copy would make kept bytes stale.
  return base::MakeRefCounted<base::RefCountedBytes>(std::move(*png));
}

int Image::Width() const { return AsMultiScaleImage().width(); }
int Image::Height() const { return AsMultiScaleImage().height(); }

}  // namespace gfx
