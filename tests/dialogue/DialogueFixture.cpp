/*
 * Builds the scene that the dialogue tests drive and reads its state back as plain values.
 * rebuild() has to run first, because the helpers that add speakers, dialogs, templates and clips,
 * or step time, work on the world and manager it creates. Callback lists from callTo() end in
 * probes, which append to the shared list behind fired(), so after some frames a test can check
 * what fired and in which order.
 */
#include "DialogueFixture.h"

#include "casework/engine/core/TypeBuilder.h"

#include <memory>
#include <stdexcept>

namespace casework::test {

CASEWORK_REGISTER(DialogProbe)

std::vector<std::string>& fired() {
    // One list serves the whole process, so entries would carry over between tests if rebuild()
    // did not clear it.
    static std::vector<std::string> list;
    return list;
}

void DialogProbe::describe(TypeBuilder<DialogProbe>& t) {
    t.operation("Fire", &DialogProbe::Fire);
}

void DialogProbe::Fire() {
    // The name is noted before the hook runs, so whatever the hook fires is listed after this
    // entry.
    fired().push_back(object().name());
    if (hook) hook();
}

CallbackList callTo(Component& target, std::string_view operation, OpArg argument) {
    CallbackList list;
    CallbackBinding b;
    b.component = Ref<Component>(&target);
    // The name is looked up on the target's own type, so it has to be one registered there, as
    // describe() does for "Fire".
    b.operation = target.type().findOperation(operation);
    b.argument = std::move(argument);
    b.callName = target.type().name + "." + std::string(operation);
    list.bindings.push_back(std::move(b));
    return list;
}

void DialogueTest::rebuild() {
    // The capture is attached to the old world's log, so it has to go before that world does.
    // Pointers and references a test took from the old world are stale from here on.
    logs.reset();
    world.reset();
    world = std::make_unique<World>(WorldSettings{.fixedDeltaTime = kStep});
    logs = std::make_unique<LogCapture>(world->log());
    fired().clear();
    SceneObject& audio = world->createObject("Audio");
    voice = audio.add<AudioPlayer>();
    audio.add<AudioManager>()->audioSource = Ref<AudioPlayer>(voice);
    panel = &world->createObject("Panel");
    dialogObject = &world->createObject("Dialogs");
    dialogs = dialogObject->add<DialogManager>();
    dialogs->AudioManager = Ref<AudioManager>(audio.get<AudioManager>());
    // Room for every record the tests add: the manager keeps pointers into its lists.
    dialogs->Executors.reserve(8);
    // The references returned by addExecutor() and addDialog() stay valid up to 8 speakers and 16
    // dialogs; one more would reallocate the list.
    dialogs->Dialogs.reserve(16);
}

CallbackList DialogueTest::probe(const std::string& name) {
    return callTo(*world->createObject(name).add<DialogProbe>(), "Fire");
}

DialogManager::Executor& DialogueTest::addExecutor(const std::string& id) {
    DialogManager::Executor e;
    e.id = id;
    SceneObject& box = world->createObject(id + "Box");
    // The box starts inactive, so finding it active later shows that something switched it on.
    box.setActive(false);
    e.BlackboardText = Ref<SceneObject>(&box);
    e.Text = Ref<UiText>(world->createObject(id + "Text").add<UiText>());
    e.OnStarSay = probe(id + ".StarSay");
    e.OnEndSay = probe(id + ".EndSay");
    return dialogs->Executors.emplace_back(std::move(e));
}

DialogManager::Speech DialogueTest::speech(std::u16string text, float startDelay, float speed, float endDelay,
                                           bool audioLink) {
    DialogManager::Speech s;
    s.Text = std::move(text);
    s.StartDelay = startDelay;
    s.Speed = speed;
    s.EndDelay = endDelay;
    s.AudioLink = audioLink;
    return s;
}

DialogManager::Dialog& DialogueTest::addDialog(const std::string& id, const std::string& executorId,
                                               std::vector<DialogManager::Speech> speeches) {
    DialogManager::Dialog d;
    d.id = id;
    d.ExecutorId = executorId;
    d.Speechs = std::move(speeches);
    // Dialogs added here share one panel, which is why buttonLabels() and button() look nowhere
    // else.
    d.AnswerPanel = Ref<SceneObject>(panel);
    return dialogs->Dialogs.emplace_back(std::move(d));
}

AnswerButton& DialogueTest::buttonTemplate(bool withCounter) {
    SceneObject& t = world->createTemplate(withCounter ? "ButtonWithCounter" : "Button");
    t.setLocalScale({2.0f, 2.0f, 2.0f});
    t.add<UiButton>();
    auto* labels = t.add<AnswerButton>();
    labels->Text = Ref<UiText>(world->createObject("Label", &t).add<UiText>());
    // Without a counter the reference stays unset, and buttonLabels() then leaves out the
    // bracketed part.
    if (withCounter) labels->LoveСounter = Ref<UiText>(world->createObject("Counter", &t).add<UiText>());
    return *labels;
}

const AudioClip* DialogueTest::clip(const std::string& name, float length) {
    auto c = std::make_unique<AudioClip>();
    c->name = name;
    c->length = length;
    // The cast is sound because the object handed over was created as an AudioClip just above.
    return static_cast<const AudioClip*>(world->assets().add(std::move(c)));
}

void DialogueTest::frames(int n) {
    for (int i = 0; i < n; ++i)
        world->frame(kStep);
}

int DialogueTest::framesUntil(const std::function<bool()>& done, int limit) {
    // The condition is tested after each frame, so one that already holds gives 1, not 0. The
    // default limit of 100 frames covers 25 seconds.
    for (int i = 1; i <= limit; ++i) {
        world->frame(kStep);
        if (done()) return i;
    }
    return -1;
}

std::vector<std::string> DialogueTest::buttonLabels() const {
    std::vector<std::string> out;
    for (const auto& child : panel->children()) {
        // A button awaiting destruction is still a child of the panel, so it is skipped here.
        if (child->destroyPending()) continue;
        const auto* labels = child->get<AnswerButton>();
        std::string text = labels->Text->textUtf8();
        // A label "Yes" with a counter of "3" reads "Yes [3]".
        if (labels->LoveСounter) text += " [" + labels->LoveСounter->textUtf8() + "]";
        out.push_back(text);
    }
    return out;
}

UiButton& DialogueTest::button(std::size_t index) const {
    // The index counts children still awaiting destruction too, so it can differ from a position
    // in buttonLabels().
    return *panel->child(index)->get<UiButton>();
}

UiText& DialogueTest::textOf(const std::string& executorId) const {
    for (auto& e : dialogs->Executors)
        if (e.id == executorId) return *e.Text;
    throw std::runtime_error("no executor " + executorId);
}

} // namespace casework::test
