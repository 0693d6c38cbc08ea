// The answers an adapter configuration gives to format and mode questions,
// shared by the Direct3D object and the device it creates (internal).
#pragma once

#include "platform/d3d9/d3d9_adapter.h"

namespace varnok::soft_d3d9 {

// A format the adapter can show: the desktop's or one of its modes'.
bool IsDisplayFormat(const D3D9AdapterDesc& adapter, D3DFORMAT format);
// The display format a back buffer of `format` is shown in (A8R8G8B8 in X8R8G8B8 ...).
D3DFORMAT DisplayFormatOf(D3DFORMAT backBufferFormat);
HRESULT CheckFormat(const D3D9AdapterDesc& adapter, D3DFORMAT adapterFormat, DWORD usage,
                    D3DRESOURCETYPE resourceType, D3DFORMAT format);
HRESULT CheckDepthMatch(const D3D9AdapterDesc& adapter, D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat);
HRESULT CheckBackBuffer(const D3D9AdapterDesc& adapter, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                        bool windowed);
bool IsPowerOfTwo(UINT value);

}  // namespace varnok::soft_d3d9
