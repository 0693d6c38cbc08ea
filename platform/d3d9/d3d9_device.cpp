/*
 * Carries the software device from creation through loss and reset to destruction, presents its
 * swap chains and serves the controls that script failures. Start and Reset both pass the
 * presentation parameters through CompleteParameters, BuildPresentation and ApplyDefaultStates in
 * that order; Reset takes down the old bindings and chain before it builds. Recorded calls open a
 * record with MakeRecord, ask TakeFailure whether a scripted failure is due, and leave through
 * Finish, which stores the result and logs it. The loss state in cooperation_ ties the calls
 * together: LoseDevice sets it, TestCooperativeLevel counts it down, presenting is refused under
 * it and a successful Reset clears it.
 */
#include "platform/d3d9/d3d9_device.h"

#include <algorithm>

#include "platform/d3d9/d3d9_adapter_rules.h"
#include "platform/d3d9/d3d9_direct3d.h"
#include "platform/d3d9/d3d9_present.h"

namespace varnok {

// The cast goes to the concrete class and the result then converts to its control base, so a
// device of another class, or a null pointer, gives null.
D3D9DeviceControl* GetD3D9DeviceControl(IDirect3DDevice9* device) {
    return dynamic_cast<soft_d3d9::SoftDevice*>(device);
}

}  // namespace varnok

namespace varnok::soft_d3d9 {

// Arguments stay zero and the result D3D_OK until the caller fills them in; Finish overwrites the
// result on the way out.
D3D9CallRecord MakeRecord(D3D9Call call, const void* object) {
    D3D9CallRecord record;
    record.call = call;
    record.object = object;
    return record;
}

// The new device has one reference, the creator's, and no swap chain yet: it cannot present until
// Start has succeeded.
SoftDevice::SoftDevice(SoftDirect3D* direct3d, UINT adapter, const D3D9AdapterDesc& desc, HWND focusWindow,
                       DWORD behaviourFlags)
    : direct3d_(direct3d),
      adapter_(adapter),
      desc_(desc),
      focusWindow_(focusWindow),
      behaviourFlags_(behaviourFlags) {
    // desc_ is the device's own copy, so these two changes do not reach the description the caller
    // passed in.
    desc_.caps.DeviceType = D3DDEVTYPE_HAL;
    desc_.caps.AdapterOrdinal = adapter;
    // Paired with DropForDevice, the last step of the destructor.
    direct3d_->HoldForDevice();
}

// Bindings go first, then the chain and the automatic depth surface, so that what is still in
// children_ afterwards no longer depends on a hold of the device.
SoftDevice::~SoftDevice() {
    UnbindEverything();
    DropPresentation();
    // Objects the application still holds stay usable as memory, without a device.
    std::vector<DeviceChild*> left = children_;
    // Walks a copy of the list, because a change to children_ while a child is being orphaned
    // would invalidate iterators into it.
    for (DeviceChild* child : left) child->Orphan();
    children_.clear();
    direct3d_->DropForDevice();
}

// A call at zero returns 0 instead of wrapping the unsigned count. The remaining count is kept in
// a local because external_ no longer exists after the delete.
ULONG SoftDevice::Release() {
    if (external_ == 0) return 0;
    ULONG left = --external_;
    if (left == 0) delete this;
    return left;
}

// Completes the caller's structure directly, where Reset works on a copy, so a failed Start can
// leave some fields already filled in.
HRESULT SoftDevice::Start(D3DPRESENT_PARAMETERS* parameters) {
    HRESULT result = CompleteParameters(parameters, false);
    if (FAILED(result)) return result;
    result = BuildPresentation(*parameters);
    if (FAILED(result)) return result;
    ApplyDefaultStates();
    return D3D_OK;
}

// ---- Presentation parameters ----

HWND SoftDevice::PresentWindow(const D3DPRESENT_PARAMETERS& parameters) const {
    return parameters.hDeviceWindow ? parameters.hDeviceWindow : focusWindow_;
}

// Answers false while there is no swap chain, as after a Reset that failed in BuildPresentation.
bool SoftDevice::IsFullScreen() const {
    return swapChain_ && !swapChain_->Parameters().Windowed;
}

// Fills in defaults and checks the result in one pass. Fields are written before later checks can
// fail, which is why Reset and CreateAdditionalSwapChain hand in a copy. `additional` marks a
// chain beside the device's own: it must be windowed, and its depth settings are not checked.
HRESULT SoftDevice::CompleteParameters(D3DPRESENT_PARAMETERS* p, bool additional) const {
    if (p->BackBufferCount == 0) p->BackBufferCount = 1;
    if (p->BackBufferCount > 3 || p->MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
    if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY)
        return D3DERR_INVALIDCALL;
    UINT interval = p->PresentationInterval;
    // Any bit the caps do not offer refuses the request: with caps of ONE (1) alone, asking for
    // TWO (2) leaves bit 2 after the mask.
    if (interval != D3DPRESENT_INTERVAL_DEFAULT && (interval & ~desc_.caps.PresentationIntervals) != 0) {
        return D3DERR_INVALIDCALL;
    }
    if (p->Windowed) {
        if (p->FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;
        if (p->BackBufferFormat == D3DFMT_UNKNOWN) p->BackBufferFormat = desc_.desktopMode.Format;
        if (FAILED(CheckBackBuffer(desc_, desc_.desktopMode.Format, p->BackBufferFormat, true))) {
            return D3DERR_INVALIDCALL;
        }
        // Each zero side is filled on its own: a request of 800 x 0 in a 1024 x 768 client area
        // becomes 800 x 768. The window needs a present sink and a client area with no zero side,
        // even when just one side is missing.
        if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
            PresentSink* sink = FindPresentSink(PresentWindow(*p));
            UINT width = 0;
            UINT height = 0;
            if (!sink || !sink->GetClientSize(&width, &height) || width == 0 || height == 0)
                return D3DERR_INVALIDCALL;
            if (p->BackBufferWidth == 0) p->BackBufferWidth = width;
            if (p->BackBufferHeight == 0) p->BackBufferHeight = height;
        }
    } else {
        if (additional) return D3DERR_INVALIDCALL;
        D3DFORMAT display = DisplayFormatOf(p->BackBufferFormat);
        if (FAILED(CheckBackBuffer(desc_, display, p->BackBufferFormat, false))) return D3DERR_INVALIDCALL;
        // A full-screen size must match a listed mode exactly; nothing is rounded or filled in. A
        // refresh rate of 0 accepts the mode at whatever rate it is listed.
        bool found = std::any_of(desc_.modes.begin(), desc_.modes.end(), [&](const D3DDISPLAYMODE& mode) {
            return mode.Format == display && mode.Width == p->BackBufferWidth &&
                   mode.Height == p->BackBufferHeight &&
                   (p->FullScreen_RefreshRateInHz == 0 || mode.RefreshRate == p->FullScreen_RefreshRateInHz);
        });
        if (!found) return D3DERR_INVALIDCALL;
    }
    // Tested after the sizes are filled in, so it also covers sizes taken from the window.
    if (p->BackBufferWidth > 16384 || p->BackBufferHeight > 16384) return D3DERR_INVALIDCALL;
    if (!additional && p->EnableAutoDepthStencil) {
        if (!FormatListed(desc_.depthFormats, p->AutoDepthStencilFormat) ||
            FAILED(CheckDepthMatch(desc_, p->BackBufferFormat, p->AutoDepthStencilFormat))) {
            return D3DERR_INVALIDCALL;
        }
    }
    return D3D_OK;
}

// Expects completed parameters and no current chain or automatic depth surface, since it
// overwrites both pointers without dropping what they held. The whole cost is added up first: at
// four bytes a pixel, two 1024 x 768 back buffers and a depth surface come to 3 x 3,145,728 =
// 9,437,184 bytes.
HRESULT SoftDevice::BuildPresentation(const D3DPRESENT_PARAMETERS& p) {
    std::uint64_t bytes =
        SurfaceBytes(p.BackBufferFormat, p.BackBufferWidth, p.BackBufferHeight) * p.BackBufferCount;
    if (p.EnableAutoDepthStencil)
        bytes += SurfaceBytes(p.AutoDepthStencilFormat, p.BackBufferWidth, p.BackBufferHeight);
    // Refusing here, before the first allocation, leaves the members untouched.
    if (!Affordable(bytes, D3DPOOL_DEFAULT)) return D3DERR_OUTOFVIDEOMEMORY;
    swapChain_ = new SoftSwapChain(this, p, PresentWindow(p));
    // Bind has to come before Release: the device must have its own hold before the creation
    // reference is given up.
    swapChain_->Bind();
    swapChain_->Release();  // held by the device alone
    SetTargetAndViewport(swapChain_->BackBuffer(0));
    if (p.EnableAutoDepthStencil) {
        SurfaceRole role;
        role.usage = D3DUSAGE_DEPTHSTENCIL;
        role.pool = D3DPOOL_DEFAULT;
        role.lockable = p.AutoDepthStencilFormat == D3DFMT_D16_LOCKABLE ||
                        p.AutoDepthStencilFormat == D3DFMT_D32F_LOCKABLE;
        autoDepth_ =
            new SoftSurface(this, role, p.AutoDepthStencilFormat, p.BackBufferWidth, p.BackBufferHeight);
        autoDepth_->Bind();
        autoDepth_->Release();
        // The surface now has two holds, one as the automatic surface and one as the current
        // binding, so binding another depth surface does not end its life.
        Rebind(depthStencil_, autoDepth_);
    }
    return D3D_OK;
}

// Each member is cleared before its object is unbound, so code that runs while the object goes
// away finds null and not a dying object. Does nothing for a member that is already null.
void SoftDevice::DropPresentation() {
    if (autoDepth_) {
        SoftSurface* depth = autoDepth_;
        autoDepth_ = nullptr;
        depth->Unbind();
    }
    if (swapChain_) {
        SoftSwapChain* chain = swapChain_;
        swapChain_ = nullptr;
        chain->Unbind();
    }
}

// Releases what the application or the device has bound. Lights, palettes, render states and
// shader constants are left alone; Reset clears the first two itself.
void SoftDevice::UnbindEverything() {
    for (Stage& stage : stages_) {
        // The plain pointer is cleared along with the hold in child, or it would outlive the
        // texture it names.
        stage.texture = nullptr;
        Rebind(stage.child, static_cast<DeviceChild*>(nullptr));
    }
    for (Stream& stream : streams_) {
        Rebind(stream.buffer, static_cast<SoftVertexBuffer*>(nullptr));
        stream.offset = 0;
        stream.stride = 0;
    }
    Rebind(indices_, static_cast<SoftIndexBuffer*>(nullptr));
    Rebind(declaration_, static_cast<SoftVertexDeclaration*>(nullptr));
    fvf_ = 0;
    Rebind(vertexShader_, static_cast<SoftVertexShader*>(nullptr));
    Rebind(pixelShader_, static_cast<SoftPixelShader*>(nullptr));
    for (SoftSurface*& target : renderTargets_) Rebind(target, static_cast<SoftSurface*>(nullptr));
    Rebind(depthStencil_, static_cast<SoftSurface*>(nullptr));
}

// Only default-pool objects with references from the application block a reset. One that is merely
// bound does not, because UnbindEverything lets go of it.
bool SoftDevice::ResetRefused() const {
    return std::any_of(children_.begin(), children_.end(), [](const DeviceChild* child) {
        return child->Pool() == D3DPOOL_DEFAULT && child->ExternalRefs() > 0;
    });
}

// ---- Device ----

HRESULT SoftDevice::TestCooperativeLevel() {
    D3D9CallRecord record = MakeRecord(D3D9Call::kTestCooperativeLevel);
    HRESULT result = D3D_OK;
    // A scripted failure returns before the loss state is looked at, so it does not use up one of
    // the lost answers.
    if (TakeFailure(D3D9Call::kTestCooperativeLevel, &result)) return Finish(record, result);
    switch (cooperation_) {
        case Cooperation::kOk:
            result = D3D_OK;
            break;
        case Cooperation::kLost:
            result = D3DERR_DEVICELOST;
            // The last lost answer is still D3DERR_DEVICELOST. After LoseDevice(2) the first call
            // leaves 1, the second leaves 0 and moves to kNotReset, and the third answers
            // D3DERR_DEVICENOTRESET.
            if (lostAnswers_ > 0) --lostAnswers_;
            if (lostAnswers_ == 0) cooperation_ = Cooperation::kNotReset;
            break;
        case Cooperation::kNotReset:
            result = D3DERR_DEVICENOTRESET;
            break;
    }
    return Finish(record, result);
}

UINT SoftDevice::GetAvailableTextureMem() {
    // Use above the adapter's size counts as nothing free; the subtraction would otherwise wrap to
    // a huge value.
    std::uint64_t free = desc_.videoMemoryBytes > videoInUse_ ? desc_.videoMemoryBytes - videoInUse_ : 0;
    free -= free % (1024u * 1024u);  // reported in whole megabytes
    // Amounts beyond 32 bits become 0xFFF00000, the largest whole megabyte that fits. Below that
    // the rounding shows: 5,000,000 free bytes are reported as 4,194,304.
    return free > 0xFFFFFFFFull ? 0xFFF00000u : static_cast<UINT>(free);
}

// Managed objects live in main memory on this device, so there is nothing to evict.
HRESULT SoftDevice::EvictManagedResources() {
    return D3D_OK;
}

HRESULT SoftDevice::GetDeviceCaps(D3DCAPS9* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = desc_.caps;
    return D3D_OK;
}

HRESULT SoftDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) {
    if (!parameters) return D3DERR_INVALIDCALL;
    *parameters = D3DDEVICE_CREATION_PARAMETERS{adapter_, D3DDEVTYPE_HAL, focusWindow_, behaviourFlags_};
    return D3D_OK;
}

HRESULT SoftDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters,
                                              IDirect3DSwapChain9** swapChain) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kCreateAdditionalSwapChain);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kCreateAdditionalSwapChain, &result)) return Finish(record, result);
    if (!parameters || !swapChain || IsFullScreen() || !parameters->Windowed) {
        return Finish(record, D3DERR_INVALIDCALL);
    }
    // The caller's structure is written back only after the format, size and memory checks have
    // passed.
    D3DPRESENT_PARAMETERS completed = *parameters;
    completed.EnableAutoDepthStencil = FALSE;
    result = CompleteParameters(&completed, true);
    if (FAILED(result)) return Finish(record, result);
    std::uint64_t bytes =
        SurfaceBytes(completed.BackBufferFormat, completed.BackBufferWidth, completed.BackBufferHeight) *
        completed.BackBufferCount;
    if (!Affordable(bytes, D3DPOOL_DEFAULT)) return Finish(record, D3DERR_OUTOFVIDEOMEMORY);
    *parameters = completed;
    // Not bound, unlike the device's own chain: the creation reference goes to the caller, who
    // ends the chain's life by releasing it.
    SoftSwapChain* chain = new SoftSwapChain(this, completed, PresentWindow(completed));
    record.object = chain;
    *swapChain = chain;
    return Finish(record, D3D_OK);
}

// Everything that can be refused without loss is checked before the teardown. From
// UnbindEverything on the old chain is gone, so a failure in BuildPresentation leaves the device
// without one until a later Reset succeeds.
HRESULT SoftDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kReset);
    HRESULT result = D3D_OK;
    // Taken before the loss test, so a scripted failure is used up even when the device is still
    // lost.
    bool injected = TakeFailure(D3D9Call::kReset, &result);
    // Returns without touching the state: a lost device stays lost until TestCooperativeLevel has
    // given its remaining answers.
    if (cooperation_ == Cooperation::kLost) return Finish(record, injected ? result : D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS completed{};
    if (!injected) {
        result = D3DERR_INVALIDCALL;
        if (parameters && !ResetRefused()) {
            completed = *parameters;
            result = CompleteParameters(&completed, false);
        }
    }
    if (FAILED(result)) {
        // A failed reset leaves the device waiting for another one.
        cooperation_ = Cooperation::kNotReset;
        return Finish(record, result);
    }
    UnbindEverything();
    // Dropped before the new chain is built, so the old surfaces need not fit in video memory
    // beside the new ones.
    DropPresentation();
    lights_.clear();
    palettes_.clear();
    result = BuildPresentation(completed);
    if (FAILED(result)) {
        cooperation_ = Cooperation::kNotReset;
        return Finish(record, result);
    }
    ApplyDefaultStates();
    *parameters = completed;
    cooperation_ = Cooperation::kOk;
    lostAnswers_ = 0;
    // A scene left open across the reset would otherwise make the next Present fail.
    inScene_ = false;
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::Present(const RECT* source, const RECT* dest, HWND destWindow, const void* dirtyRegion) {
    if (!swapChain_) return D3DERR_INVALIDCALL;
    return PresentChain(*swapChain_, source, dest, destWindow, dirtyRegion, 0);
}

// Arguments are checked before the loss state, so a bad call answers D3DERR_INVALIDCALL even on a
// lost device. The scene must be closed, and rectangles and dirty regions are refused: a present
// covers the whole buffer. The flags are ignored.
HRESULT SoftDevice::PresentChain(SoftSwapChain& chain, const RECT* source, const RECT* dest, HWND destWindow,
                                 const void* dirtyRegion, DWORD) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kPresent, &chain);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kPresent, &result)) return Finish(record, result);
    if (inScene_ || source || dest || dirtyRegion) return Finish(record, D3DERR_INVALIDCALL);
    // Also true once the device is waiting for its reset, so presenting answers D3DERR_DEVICELOST
    // in that state too.
    if (IsLost()) return Finish(record, D3DERR_DEVICELOST);
    PresentToWindow(chain, destWindow ? destWindow : chain.Window());
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                  IDirect3DSurface9** surface) {
    // Additional chains have no index here; 0 names the device's own chain.
    if (swapChain != 0 || !swapChain_) return D3DERR_INVALIDCALL;
    return swapChain_->GetBackBuffer(index, type, surface);
}

// ---- Controls ----

void SoftDevice::LoseDevice(UINT lostAnswers) {
    // With 0 the lost phase is skipped and the device asks for a reset at once.
    lostAnswers_ = lostAnswers;
    cooperation_ = lostAnswers > 0 ? Cooperation::kLost : Cooperation::kNotReset;
}

void SoftDevice::FailNextCalls(D3D9Call call, HRESULT result, UINT count) {
    if (call >= D3D9Call::kCount) return;
    // Replaces an earlier script for the same call and does not add to it: 3 followed by 1 leaves
    // one failure, and a count of 0 cancels.
    failures_[static_cast<std::size_t>(call)] = {result, count};
}

// Uses up one scripted failure. When none is left, *result is not written, so callers set it
// beforehand.
bool SoftDevice::TakeFailure(D3D9Call call, HRESULT* result) {
    auto& failure = failures_[static_cast<std::size_t>(call)];
    if (failure.second == 0) return false;
    --failure.second;
    *result = failure.first;
    return true;
}

// Returns the result it was given, so a method can record and return in one statement. With the
// log off the record is simply dropped.
HRESULT SoftDevice::Finish(D3D9CallRecord& record, HRESULT result) {
    record.result = result;
    if (log_.IsEnabled()) log_.Add(record);
    return result;
}

UINT SoftDevice::LiveResourceCount(D3DPOOL pool) const {
    return static_cast<UINT>(
        std::count_if(children_.begin(), children_.end(), [pool](const DeviceChild* child) {
            return child->Pool() == pool && child->Kind() != ChildKind::kVertexShader &&
                   child->Kind() != ChildKind::kPixelShader;
        }));
}

// Removing a child that is not in the list changes nothing.
void SoftDevice::Untrack(DeviceChild* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

// The old size is capped at the current total so the unsigned sum cannot wrap: with 100 in use, 40
// replaced by 60 gives 120, while 150 replaced by 60 gives 60.
void SoftDevice::AccountVideoMemory(std::uint64_t oldBytes, std::uint64_t newBytes) {
    videoInUse_ = videoInUse_ - std::min(oldBytes, videoInUse_) + newBytes;
}

// Serves vertex and index buffers alike; `call` picks the failure script and the name in the log.
// A scripted failure returns before the buffer is touched, so *data is not written here.
HRESULT SoftDevice::LockBuffer(D3D9Call call, const void* buffer, BufferCore& core, UINT offset, UINT size,
                               void** data, DWORD flags) {
    D3D9CallRecord record = MakeRecord(call, buffer);
    record.args[0] = offset;
    record.args[1] = size;
    record.args[2] = flags;
    HRESULT result = D3D_OK;
    if (TakeFailure(call, &result)) return Finish(record, result);
    bool hazard = false;
    result = core.Lock(offset, size, data, flags, &hazard);
    if (hazard) ++hazards_;
    return Finish(record, result);
}

}  // namespace varnok::soft_d3d9
