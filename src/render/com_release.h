#pragma once
// The one routine through which the renderer gives up a COM reference. Many of its objects are
// optional (a texture whose file is absent, a render target that a device does not have), so a null
// pointer is normal and is simply left alone.

namespace trevik {

// Releases `object` if it is not null and sets it to null, so that a second call does nothing.
template <class Interface>
void safeRelease(Interface*& object) {
    if (object == nullptr) return;
    object->Release();
    object = nullptr;
}

}  // namespace trevik
