/*
 * Wraps libheif's C objects in std::unique_ptr, pairing each type with its matching free call.
 */
#pragma once

#include <libheif/heif.h>

#include <memory>

// libheif's objects, each released by its own function when its owner goes.
namespace HeifHandles {

// Taking the release function as a template argument leaves the deleter stateless, so no pointer
// carries a function pointer of its own.
template <class T, void (*release)(T*)>
struct Releaser {
    void operator()(T* object) const { release(object); }
};
using Context = std::unique_ptr<heif_context, Releaser<heif_context, heif_context_free>>;
using Handle = std::unique_ptr<const heif_image_handle, Releaser<const heif_image_handle, heif_image_handle_release>>;
using Picture = std::unique_ptr<const heif_image, Releaser<const heif_image, heif_image_release>>;
using Nclx = std::unique_ptr<heif_color_profile_nclx, Releaser<heif_color_profile_nclx, heif_nclx_color_profile_free>>;
using Options = std::unique_ptr<heif_decoding_options, Releaser<heif_decoding_options, heif_decoding_options_free>>;

}  // namespace HeifHandles
