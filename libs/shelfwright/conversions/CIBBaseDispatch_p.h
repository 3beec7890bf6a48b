#pragma once

#include "CIBCopyFamily_p.h"
#include "CIBImageBGR8_0.h"
#include "CIBImageBGRA8_0.h"
#include "CIBImageDIB8_0.h"
#include "CIBImageRAW8_0.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageRGBA8_0.h"
#include "CIBImageXRGB8_0.h"
#include "CIBResizeNNFamily_p.h"

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

// Conversions with an image known only as CIBImageBase: its buffer is
// wrapped, without copying, in a view of the class its colour format names,
// and the view goes to the typed copy or resize. The view borrows the
// buffer, so it is never freed by the view.
namespace CIBBaseDispatch {

// The view class of each colour format, indexed by the format code.
using ViewClasses = std::tuple<CIBImageDIB8_0, CIBImageRGBA8_0, CIBImageRAW8_8, CIBImageRAW8_0, CIBImageBGRA8_0,
                               CIBImageBGR8_0, CIBImageXRGB8_0>;
inline constexpr std::uint32_t kViewCount = std::tuple_size_v<ViewClasses>;

// The layouts the base-typed copies convert between, in either direction:
// row the typed image's format, column the other image's. The first four
// interchange layouts among themselves, every layout with the working image,
// and packed BGR and XRGB each with its own layout only.
inline constexpr bool kCopyPairs[kViewCount][kViewCount] = {
    //  DIB    RGBA   RAW16  RAW    BGRA   BGR    XRGB
    {true, true, true, true, true, false, false},     // DIB
    {true, true, true, true, true, false, false},     // RGBA
    {true, true, true, true, true, true, true},       // RAW16, the working image
    {true, true, true, true, true, false, false},     // RAW
    {true, true, true, true, true, false, false},     // BGRA
    {false, false, true, false, false, true, false},  // BGR
    {false, false, true, false, false, false, true},  // XRGB
};

template <std::size_t Code, class Fn>
void runWithView(CIBImageBase* other, Fn& fn)
{
    using View = std::tuple_element_t<Code, ViewClasses>;
    View view(other->GetColorSpace());
    view.SetBufferWithoutCopy(static_cast<typename View::Element*>(other->GetImagePtr()), other->GetWidth(),
                              other->GetHeight(), other->GetStride());
    fn(view);
}

template <class Fn, std::size_t... Codes>
void dispatch(std::uint32_t code, CIBImageBase* other, Fn& fn, std::index_sequence<Codes...>)
{
    using Entry = void (*)(CIBImageBase*, Fn&);
    static constexpr Entry entries[] = {&runWithView<Codes, Fn>...};
    entries[code](other, fn);
}

// Calls fn with a view of other; kind 3 for a format outside 0..6, before
// any view exists.
template <class Fn>
void withView(CIBImageBase* other, Fn&& fn)
{
    const auto code = static_cast<std::uint32_t>(other->GetColorFormat());
    if (code >= kViewCount)
        throw CIBException(CIBException::kArgument);
    dispatch(code, other, fn, std::make_index_sequence<kViewCount>{});
}

// Kind 3 for a pair of layouts the copies do not convert; it is refused
// rather than routed through another layout.
template <class T>
void checkCopyPair(const CIBImageBase* other)
{
    const auto code = static_cast<std::uint32_t>(other->GetColorFormat());
    if (code >= kViewCount || !kCopyPairs[T::kFormat][code])
        throw CIBException(CIBException::kArgument);
}

} // namespace CIBBaseDispatch

// Copies src into the other image's buffer, in that image's layout and colour
// space. The other image must already have src's size (kind 3 otherwise);
// one without a buffer is left as it was.
template <class T>
void CIB_CopyToBase(T* src, CIBImageBase* dst)
{
    using namespace CIBBaseDispatch;
    checkCopyPair<T>(dst);
    withView(dst, [&](auto& view) {
        using View = std::decay_t<decltype(view)>;
        if constexpr (std::is_same_v<View, T>)
            CIB_CopyToSame<T>(src, &view);
        else if constexpr (kCopyPairs[T::kFormat][View::kFormat])
            CIB_CopyTo<T, View>(src, &view);
    });
}

// Fills dst from an image of any supported layout, re-creating dst at that
// image's size.
template <class T>
void CIB_CopyFromBase(CIBImageBase* src, T* dst)
{
    using namespace CIBBaseDispatch;
    checkCopyPair<T>(src);
    withView(src, [&](auto& view) {
        using View = std::decay_t<decltype(view)>;
        if constexpr (std::is_same_v<View, T>)
            CIB_CopyToSame<T>(&view, dst);
        else if constexpr (kCopyPairs[T::kFormat][View::kFormat])
            CIB_CopyTo<View, T>(&view, dst);
    });
}

// Resizes an image of any colour format 0..6 into dst.
template <class T>
void CIB_ResizeNNBitmapMainFastFromBase(CIBImageBase* src, T* dst, int width, int height)
{
    CIBBaseDispatch::withView(src, [&](auto& view) { CIB_ResizeNNBitmapMainFast(&view, dst, width, height); });
}
