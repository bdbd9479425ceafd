/*
 * Keeps the loaded scenes with their root objects and turns queued requests into built scenes.
 * LoadScene and LoadSceneAsync read and parse the text, at once or on a worker, and queue the
 * result; ProcessLoads takes finished parses from the front of the queue and builds them on the
 * calling thread. Everything shares one process-wide SceneState, which starts with an unnamed
 * active scene. Objects passed to DontDestroyOnLoad move to a kept scene of their own, which a
 * Single load leaves standing.
 */
#include "kiln/core/scene.h"

#include <algorithm>
#include <future>

#include "kiln/core/process_state.h"
#include "kiln/core/scene_json.h"
#include "kiln/core/sceno.h"

namespace kiln {
namespace {

class SceneLoad : public AsyncOperation {
public:
    bool IsDone() const override { return done; }
    float Progress() const override { return done ? 1.0f : 0.9f * parsed; }
    void Finish() {
        // Set before the notification, so that whoever is notified already sees the operation as
        // done.
        done = true;
        NotifyCompleted();
    }
    bool done = false;
    float parsed = 0;
};

struct Pending {
    std::string name;
    LoadSceneMode mode;
    // Carries the parsed tree or the exception that stopped it. Destroying one made by std::async
    // waits for its worker to end.
    std::future<std::shared_ptr<const ParsedTree>> parsed;
    std::shared_ptr<SceneLoad> operation;  ///< Null for a load at once.
};

// Handles count up from 1, so 0 can mean "none" in kept, buildTarget and an object's scene. Scenes
// are held by pointer, so a Scene* from Get outlives growth of the list.
struct SceneState {
    std::vector<std::unique_ptr<Scene>> scenes;
    int active = 0;
    int kept = 0;
    int buildTarget = 0;
    int nextHandle = 1;
    Scenes::Reader reader;
    Scenes::Reader templateReader;
    Scenes::AssetResolver resolver;
    std::vector<Pending> pending;
    std::vector<std::pair<int, std::function<void(int, LoadSceneMode)>>> loaded;
    int nextKey = 1;

    SceneState() {
        scenes.push_back(std::make_unique<Scene>(Scene{nextHandle++, "", {}, true}));
        active = scenes.back()->handle;
    }
};

SceneState& State() {
    return ProcessState<SceneState>::Get();
}

Scene* Get(int handle) {
    for (auto& scene : State().scenes)
        if (scene->handle == handle) return scene.get();
    return nullptr;
}

int MakeScene(std::string name) {
    SceneState& state = State();
    state.scenes.push_back(std::make_unique<Scene>(Scene{state.nextHandle++, std::move(name), {}, true}));
    return state.scenes.back()->handle;
}

// Takes the reader as an argument instead of asking State(), because it also runs on worker
// threads. An unset reader is treated like a missing scene.
std::shared_ptr<const ParsedTree> ReadAndParse(const Scenes::Reader& reader, const std::string& name) {
    std::optional<std::string> text = reader ? reader(name) : std::nullopt;
    if (!text) throw std::runtime_error("Scene '" + name + "' couldn't be loaded: it is not in the package");
    return ParseScene(*text, name + ".scene");
}

void ApplySettings(Scene& scene, std::vector<Ref<Object>> settings, LoadSceneMode mode) {
    for (Ref<Object>& made : settings) {
        scene.settings.push_back(made);
        static_cast<SceneSettings&>(*made).Apply(scene, mode);
    }
}

// Settings that are already gone are skipped; the others are undone through Remove() while they
// still exist, then destroyed.
void RemoveSettings(Scene& scene) {
    for (Ref<Object>& made : scene.settings)
        if (made) {
            static_cast<SceneSettings&>(*made).Remove();
            DestroyImmediate(made);
        }
    scene.settings.clear();
}

// The parse result is fetched first, so a scene that failed to read or parse throws before
// anything of the old scenes is torn down.
void Build(Pending& load) {
    SceneState& state = State();
    std::shared_ptr<const ParsedTree> parsed = load.parsed.get();  // Rethrows a parse failure.
    if (load.mode == LoadSceneMode::Single) {
        // Everything but the kept objects goes now, before the new scene's objects wake.
        for (Sceno* root : Scenes::AllRoots())
            if (root->sceneHandle() != state.kept) DestroyImmediate(root);
        for (const auto& scene : state.scenes)
            if (scene->handle != state.kept) RemoveSettings(*scene);
        // With no kept scene, kept is 0, which matches no handle, and every scene goes.
        std::erase_if(state.scenes, [&state](const auto& scene) { return scene->handle != state.kept; });
    }
    const int handle = MakeScene(load.name);
    // Set before the objects are built, since the old active scene has just been erased; an
    // Additive load leaves the active scene alone.
    if (load.mode == LoadSceneMode::Single) state.active = handle;
    state.buildTarget = handle;
    std::vector<Ref<Object>> settings;
    try {
        BuildParsedScene(*parsed, &settings);
    } catch (...) {
        // Left set, it would send roots made later into the scene whose build failed.
        state.buildTarget = 0;
        throw;
    }
    state.buildTarget = 0;
    ApplySettings(*Get(handle), std::move(settings), load.mode);
    // A copy, because a handler may add or remove handlers while this runs. One removed meanwhile
    // is still called this time.
    auto handlers = state.loaded;
    for (auto& [key, handler] : handlers) handler(handle, load.mode);
}

}  // namespace

void Scenes::SetReader(Reader reader) {
    State().reader = std::move(reader);
}
void Scenes::SetTemplateReader(Reader reader) {
    State().templateReader = std::move(reader);
}
void Scenes::SetAssetResolver(AssetResolver resolver) {
    State().resolver = std::move(resolver);
}

const Scenes::AssetResolver& Scenes::GetAssetResolver() {
    return State().resolver;
}
const Scenes::Reader& Scenes::GetTemplateReader() {
    return State().templateReader;
}

const Scenes::AssetResolver& SceneAssetResolver() {
    return State().resolver;
}
const Scenes::Reader& SceneTemplateReader() {
    return State().templateReader;
}

// A missing or malformed scene throws here, to the caller, while the building waits for
// ProcessLoads. The promise is fulfilled beforehand so that both kinds of load can share one
// queue.
void Scenes::LoadScene(std::string_view name, LoadSceneMode mode) {
    SceneState& state = State();
    std::promise<std::shared_ptr<const ParsedTree>> parsed;
    parsed.set_value(ReadAndParse(state.reader, std::string(name)));
    state.pending.push_back({std::string(name), mode, parsed.get_future(), nullptr});
}

AsyncOperationRef Scenes::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    SceneState& state = State();
    auto operation = std::make_shared<SceneLoad>();
    // The reader is copied: the worker must not share the state with the main thread.
    state.pending.push_back({std::string(name), mode,
                             std::async(std::launch::async, ReadAndParse, state.reader, std::string(name)),
                             operation});
    return operation;
}

// Loads are built strictly in the order asked for: a LoadScene queued behind an unfinished
// LoadSceneAsync waits for it.
void Scenes::ProcessLoads() {
    SceneState& state = State();
    while (!state.pending.empty()) {
        Pending& first = state.pending.front();
        if (first.parsed.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        // Taken out of the queue before building, since handlers may queue further loads and move
        // the list. It also means a failed load isn't tried again; those behind it stay for the
        // next call.
        Pending load = std::move(first);
        state.pending.erase(state.pending.begin());
        try {
            Build(load);
        } catch (const std::exception& error) {
            // Finishing on failure too lets waiting code go on, so a done operation doesn't prove
            // that the scene was built.
            if (load.operation) load.operation->Finish();
            throw;
        }
        if (load.operation) load.operation->Finish();
    }
}

// Adds to the scene that receives new roots, without making a scene, removing anything or calling
// the loaded handlers.
std::vector<Sceno*> Scenes::BuildFromText(std::string_view text, std::string_view file) {
    std::vector<Ref<Object>> settings;
    std::vector<Sceno*> roots = BuildParsedScene(*ParseScene(text, file), &settings);
    if (Scene* scene = Get(NewRootSceneHandle()))
        ApplySettings(*scene, std::move(settings), LoadSceneMode::Additive);
    return roots;
}

Sceno* Scenes::InstantiateTemplate(std::string_view text, std::string_view file, Sceno* parent) {
    return BuildParsedTemplate(*ParseTemplate(text, file), parent);
}

std::vector<Ref<Object>> Scenes::BuildObjects(std::string_view text, std::string_view file) {
    return BuildParsedObjects(*ParseTemplate(text, file));
}

// The whole tree moves, whichever of its objects is passed. RemoveRoot must come first: AddRoot
// overwrites the object's scene handle, by which the old list is found.
void Scenes::DontDestroyOnLoad(Sceno& object) {
    SceneState& state = State();
    Sceno* top = object.transform().root().Owner();
    if (!state.kept) state.kept = MakeScene("DontDestroyOnLoad");
    if (top->sceneHandle() == state.kept) return;
    RemoveRoot(*top);
    AddRoot(*top, state.kept);
}

int Scenes::ActiveSceneHandle() {
    return State().active;
}
// While a load builds scene 3 with scene 1 active, new roots go to 3; at other times they go to 1.
int Scenes::NewRootSceneHandle() {
    return State().buildTarget ? State().buildTarget : State().active;
}
const Scene* Scenes::Active() {
    return Get(State().active);
}
const Scene* Scenes::Find(int handle) {
    return Get(handle);
}

const Scene* Scenes::FindByName(std::string_view name) {
    for (auto& scene : State().scenes)
        if (scene->name == name) return scene.get();
    return nullptr;
}

int Scenes::SceneCount() {
    int count = 0;
    for (auto& scene : State().scenes) count += scene->handle != State().kept;
    return count;
}

int Scenes::KeptSceneHandle() {
    return State().kept;
}

int Scenes::OnSceneLoaded(std::function<void(int, LoadSceneMode)> handler) {
    SceneState& state = State();
    state.loaded.emplace_back(state.nextKey, std::move(handler));
    return state.nextKey++;
}

void Scenes::RemoveSceneLoaded(int key) {
    std::erase_if(State().loaded, [key](const auto& entry) { return entry.first == key; });
}

void Scenes::AddRoot(Sceno& object, int sceneHandle) {
    Scene* scene = Get(sceneHandle);
    if (!scene) scene = Get(State().active);
    scene->roots.push_back(&object);
    // Records the scene that took the object, which is the active one when the handle asked for is
    // unknown.
    object.scene = scene->handle;
}

void Scenes::RemoveRoot(Sceno& object) {
    // Objects may be deleted after the scene state was dropped at shutdown; Peek keeps this from
    // making a new one.
    SceneState* state = ProcessState<SceneState>::Peek();
    if (!state) return;
    if (Scene* scene = Get(object.scene)) std::erase(scene->roots, &object);
    object.scene = 0;
}

void Scenes::MoveRoot(Sceno& object, int index) {
    Scene* scene = Get(object.scene);
    if (!scene) return;
    std::erase(scene->roots, &object);
    // The index counts positions with the object already taken out: in A, B, C, moving A to 1
    // gives B, A, C, and an index of 9 is clamped to 2, the end.
    index = std::clamp(index, 0, static_cast<int>(scene->roots.size()));
    scene->roots.insert(scene->roots.begin() + index, &object);
}

// Refers to the scene's own list, so it changes as roots come and go and must not be held past the
// scene's removal.
const std::vector<Sceno*>& Scenes::Roots(int sceneHandle) {
    static const std::vector<Sceno*> none;
    const Scene* scene = Get(sceneHandle);
    return scene ? scene->roots : none;
}

// Returns a copy, with kept roots last, so callers can walk it while the scenes' own lists change.
std::vector<Sceno*> Scenes::AllRoots() {
    SceneState& state = State();
    std::vector<Sceno*> roots;
    for (auto& scene : state.scenes)
        if (scene->handle != state.kept) roots.insert(roots.end(), scene->roots.begin(), scene->roots.end());
    if (const Scene* kept = Get(state.kept))
        roots.insert(roots.end(), kept->roots.begin(), kept->roots.end());
    return roots;
}

}  // namespace kiln
