#pragma once
// cUI_ResourceManager: the UI's registry of loaded assets (textures, models,
// background pictures, animations, sound samples, particle-emitter names).
//
// Elements ask for an asset by file name and kind and keep the 32-bit id word
// they get back (bits 0-7 the kind, bits 8-31 the serial). Each asset is
// loaded once; its users maintain its reference count and release it through
// the manager, which deletes it when the count falls to zero unless it is a
// kept texture. The manager also holds nine texture pages for widgets and
// issues the serials that number resources and the elements the UI creates
// at run time, so that element ids and resource serials never collide.
//
// Textures and background pictures keep their PNG file's bytes and build the
// engine texture on first use. Releasing a resource drops only the
// manager's own reference to its texture: a texture another holder still
// references stays alive.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ptr_list.h"

namespace varnok::engine {
struct Clump;
struct EngineImage;
struct EngineTexture;
struct EngineTextureDictionary;
}  // namespace varnok::engine

namespace varnok::ui {

class cUI_Element;

// Resource kinds.
inline constexpr std::uint8_t kResourceModel = 2;
inline constexpr std::uint8_t kResourceTexture = 8;
inline constexpr std::uint8_t kResourceEmitter = 17;
inline constexpr std::uint8_t kResourceAnimation = 73;
inline constexpr std::uint8_t kResourceSample = 78;
inline constexpr std::uint8_t kResourceBackground = 79;
inline constexpr std::uint8_t kResourceKindLast = 95;

// Flag bits of a resource.
inline constexpr std::uint8_t kResourceKeep = 0x01;
inline constexpr std::uint8_t kResourcePage = 0x02;

// Loads keyframe animations for the manager. The animation reader plugs in
// here; without a loader, animations register with no engine object (as when
// their file is missing).
class cUI_ModelLoader {
public:
    virtual ~cUI_ModelLoader() = default;
    virtual void* LoadAnimation(const char* path) = 0;
    virtual void ReleaseAnimation(void* animation) = 0;
};

class cUI_Resource {
public:
    static constexpr std::size_t kMaxNameChars = 256;

    cUI_Resource() = default;
    virtual ~cUI_Resource();
    cUI_Resource(const cUI_Resource&) = delete;
    cUI_Resource& operator=(const cUI_Resource&) = delete;

    // Releases the engine object by kind (textures: the manager's one
    // reference), frees the kept bytes and the name, zeroes id, count, flags.
    virtual void Clear();
    // Loads the asset of `name` (a file name) as `kind`; false on failure.
    virtual bool Load(const char* name, std::uint8_t kind);
    // Same file name (case-sensitive), same id word, same engine object.
    virtual bool Equals(const cUI_Resource& other) const;

    // Kinds 8 and 79: builds the texture from the kept bytes when it does not
    // exist yet (freeing the bytes unless kept). False for other kinds; true
    // otherwise, also when the bytes do not decode (the texture stays null).
    bool EnsureTextureLoaded(std::int32_t dictionaryMode);

    const std::string& Name() const { return name_; }
    std::uint32_t IdWord() const { return idWord_; }
    std::uint8_t Kind() const { return static_cast<std::uint8_t>(idWord_ & 0xFF); }
    std::int16_t RefCount() const { return refCount_; }
    void AddRef() { ++refCount_; }
    std::uint8_t Flags() const { return flags_; }
    bool Kept() const { return (flags_ & kResourceKeep) != 0; }
    const std::vector<std::uint8_t>& KeptData() const { return keptData_; }
    engine::EngineTexture* Texture() const { return static_cast<engine::EngineTexture*>(object_); }
    void* EngineObject() const { return object_; }

private:
    friend class cUI_ResourceManager;

    bool LoadTextureData(const char* name);
    bool LoadBackground(const char* name);
    // The model file "Objects\<file name of path>" read into a clump (the
    // last one the file holds; null when the file is absent or no clump
    // reads); its texture dictionary goes to `fileDictionary_`, textures met
    // while reading to the manager's dictionary.
    engine::Clump* LoadClump(const char* path);
    // Takes the clump out of its world, destroys it and the file's dictionary.
    void ReleaseClump();

    std::string name_;
    std::uint32_t idWord_ = 0;
    std::int16_t refCount_ = 0;
    std::uint8_t flags_ = 0;
    std::vector<std::uint8_t> keptData_;
    engine::EngineTextureDictionary* fileDictionary_ = nullptr;
    void* object_ = nullptr;
};

class cUI_ResourceManager {
public:
    static constexpr std::int32_t kPageSlots = 10;

    // The texture dictionary is made on first use (the engine must be started).
    cUI_ResourceManager();
    virtual ~cUI_ResourceManager();
    cUI_ResourceManager(const cUI_ResourceManager&) = delete;
    cUI_ResourceManager& operator=(const cUI_ResourceManager&) = delete;

    // The id word of the resource of that file name (case-insensitive; the
    // count is not touched), else of a newly loaded one; 0 for a null name,
    // a kind outside 1..95 or a failed load. New kind-2 resources start with
    // count 1, all others with 0.
    std::uint32_t AddResource(const char* name, std::uint8_t kind, bool keep);
    cUI_Resource* FindByName(const char* name) const;
    cUI_Resource* FindById(std::uint32_t idWord) const;
    // Decrement the count; at 0 or less the resource is deleted unless it is
    // a kept texture or background. 0 for a null name, an id word below 256
    // or an unknown resource, else 1.
    std::int32_t ReleaseByName(const char* name);
    std::int32_t ReleaseById(std::uint32_t idWord);
    // Deletes the resource whatever its count; 0 when unknown.
    std::int32_t RemoveByName(const char* name);

    cUI_Resource* GetTexturePage(std::int32_t n) const;
    // Registers `name` as a kept texture in page slot n (1..9, empty).
    cUI_Resource* SetTexturePage(std::int32_t n, const char* name);
    // Pages 1-3: "PROGCTRL", "KVPAGE2", "FLAGPAGE", their textures built. 1.
    std::int32_t LoadTexturePages();
    // Every entry of the archive folder "BADGES" as a kept texture, stopping
    // at the first already registered. 0 without an archive.
    std::int32_t RegisterBadges();
    // Once after the UI has started: the system textures pinned in the
    // texture usage graph, its report, the badges, the graph's preload
    // list (kept) and, in mode 2, the archive's preloadable models. 0
    // without an archive, else 1.
    std::int32_t LoadSystemResources(std::int32_t mode);

    // Over textures and backgrounds: the sum of (texture count - 1) for
    // textures with a positive count, and the sum of the resources' counts.
    std::int32_t CountExtraTextureRefs() const;
    std::int32_t SumTextureRefCounts() const;

    // One more than the largest of: the highest element id of the current
    // scene, every resource's serial and the last serial issued; the result
    // becomes the last serial.
    std::uint32_t NextUniqueSerial();
    // Increments the last serial and returns it (the id of a copied element).
    std::uint32_t TakeSerial() { return ++lastSerial_; }
    std::uint32_t LastSerial() const { return lastSerial_; }
    // Raises the last serial to at least `serial`.
    void RaiseSerial(std::uint32_t serial) {
        if (serial > lastSerial_) lastSerial_ = serial;
    }
    // Deletes every resource, last serial 0, not ready, pages cleared, the
    // manager's texture dictionary destroyed (a new one is made on demand).
    virtual void Reset();

    bool Ready() const { return ready_; }
    void SetReady(bool ready) { ready_ = ready; }
    const PtrList<cUI_Resource>& Resources() const { return resources_; }
    engine::EngineTextureDictionary* Dictionary();

    // The loader of animations (null: none; not owned).

private:
    bool Unlink(cUI_Resource* resource);
    std::int32_t Release(cUI_Resource* resource);

    PtrList<cUI_Resource> resources_;
    std::uint32_t lastSerial_ = 0;
    bool ready_ = false;
    engine::EngineTextureDictionary* dictionary_ = nullptr;
    std::array<cUI_Resource*, kPageSlots> pages_{};
};

// The serial for a copied element: the UI system's resource manager's next
// serial, or 0 when there is no UI system or manager.
std::uint32_t TakeCopySerial();

// Texture loading shared by the manager and the elements.

// Decodes PNG bytes held in memory; reads never go past the block's end, so
// a cut-off file fails to decode. Null on failure.
engine::EngineImage* ReadPngImageFromMemory(const std::uint8_t* data, std::size_t size);
// A texture raster of the image's size and depth, gamma-corrected image
// copied in, named `name` with an empty mask name. Null on failure.
engine::EngineTexture* CreateTextureFromImage(engine::EngineImage* image, const char* name);
// The current dictionary's texture of that name (with one more reference,
// so the caller owns one like a new texture), else a new texture added to the
// current dictionary when there is one.
engine::EngineTexture* CreateDictionaryTextureFromImage(engine::EngineImage* image, const char* name);
engine::EngineTexture* CreateTextureFromPngMemory(const std::uint8_t* data, std::size_t size,
                                                  const char* name, std::int32_t dictionaryMode);
// The texture search by name: for the file name part of `name`, the folders
// "animtest", "texture force", "textures", "badges", "faces", "shirts",
// "factex", each first with "<name>.png" then "<name>.bmp"; the first file
// found is decoded. Null when none is found or it does not decode.
engine::EngineImage* LoadTextureImageByName(const char* name);
// The same as a plain texture named after the file name.
engine::EngineTexture* LoadTextureByName(const char* name);
// The engine's standing texture-load hook: the registered texture of that
// name (extension stripped; empty means "temp"), built on demand, with
// filter mode 6; null when there is none.
engine::EngineTexture* LoadTextureThroughResources(const char* name, const char* maskName);
// The hook while a model is read: the texture search by name, else "temp";
// filter mode 6; null when neither exists.
engine::EngineTexture* LoadTextureBySearch(const char* name, const char* maskName);

// The frames of an animated texture element, read from "animtest\<base>NN.png".
class cUI_TextureFrames {
public:
    static constexpr std::int32_t kMaxFrames = 200;
    static constexpr std::size_t kBaseNameChars = 64;

    // Speed = speed byte x 0.1; loops unless `noLoop`. A frame count above
    // 200 is held at 200. The owning element is named by the caller but not
    // kept: nothing here reads it.
    cUI_TextureFrames(cUI_Element* owner, std::int32_t frameCount, const char* baseName,
                      std::uint8_t speedByte, std::int32_t noLoop);
    ~cUI_TextureFrames() { FreeFrames(); }
    cUI_TextureFrames(const cUI_TextureFrames&) = delete;
    cUI_TextureFrames& operator=(const cUI_TextureFrames&) = delete;

    void Init(const char* baseName, std::int32_t frameCount);
    // Loads every frame not loaded yet ("%s%2.2d" for up to 100 frames, else
    // "%s%3.3d", numbered from 1) and totals their sizes.
    void LoadFrames();
    void FreeFrames();
    // The name of frame i (1-based).
    std::string FrameName(std::int32_t i) const;

    std::int32_t FrameCount() const { return frameCount_; }
    std::int32_t TotalBytes() const { return totalBytes_; }
    bool Loops() const { return loop_ != 0; }
    float Speed() const { return speed_; }
    const std::vector<std::uint8_t>& FrameData(std::int32_t index) const { return frames_[index]; }

private:
    std::int32_t totalBytes_ = 0;
    std::int32_t loop_ = 0;
    float speed_ = 0;
    float startTime_ = 0;
    std::array<std::vector<std::uint8_t>, kMaxFrames> frames_;
    std::string baseName_;
    std::int32_t frameCount_ = 0;
    std::int32_t currentFrame_ = 0;
    float frameTimer_ = 0;
};

// The bytes of "animtest\<frameName>.png" from the archive (empty when absent).
std::vector<std::uint8_t> LoadAnimFrameData(const char* frameName);

}  // namespace varnok::ui
