/*
 * Keeps a log of posting attempts in whichever recorder was built last. An attempt is filled in by
 * up to three steps: Begin appends the entry and returns its index, NoteChoice adds the selector's
 * choice, and Finish adds the result. The steps find the recorder through one file-wide pointer
 * without a lock, and recorders nest, so they must be destroyed in reverse order of creation.
 */
#include "inbox/message_post_recorder.h"

#include "inbox/inbox_message.h"
#include "inbox/message_definition.h"

namespace varnok {

namespace {

MessagePostRecorder* g_active = nullptr;

}  // namespace

MessagePostRecorder::MessagePostRecorder() : previous_(g_active) {
    g_active = this;
}

MessagePostRecorder::~MessagePostRecorder() {
    if (g_active == this) g_active = previous_;
}

std::int32_t MessagePostRecorder::Count(std::int32_t id) const {
    std::int32_t count = 0;
    for (const RecordedPost& post : posts_) count += post.id == id ? 1 : 0;
    return count;
}

const RecordedPost* MessagePostRecorder::Last(std::int32_t id) const {
    // Searches from the back so the newest match wins. The pointer refers into posts_, so don't
    // keep it across a later Begin or Clear.
    for (auto it = posts_.rbegin(); it != posts_.rend(); ++it) {
        if (it->id == id) return &*it;
    }
    return nullptr;
}

bool MessagePostRecorder::Active() {
    return g_active != nullptr;
}

std::int32_t MessagePostRecorder::Begin(const ObjectRef& subject, std::int32_t id,
                                        const std::vector<MessageArg>& args) {
    if (!g_active) return -1;
    RecordedPost post;
    post.subject = subject;
    post.id = id;
    post.args = args;
    g_active->posts_.push_back(std::move(post));
    return static_cast<std::int32_t>(g_active->posts_.size()) - 1;
}

void MessagePostRecorder::NoteChoice(std::int32_t number, std::int32_t chosenId,
                                     const MessageParameters& params) {
    // Begin's -1 stops here, as does an index left too high by a Clear in between.
    if (!g_active || number < 0 || number >= static_cast<std::int32_t>(g_active->posts_.size())) return;
    RecordedPost& post = g_active->posts_[static_cast<std::size_t>(number)];
    post.chosenId = chosenId;
    post.params = params;
}

void MessagePostRecorder::Finish(std::int32_t number, const InboxMessage* message) {
    if (!g_active || number < 0 || number >= static_cast<std::int32_t>(g_active->posts_.size())) return;
    RecordedPost& post = g_active->posts_[static_cast<std::size_t>(number)];
    post.posted = message != nullptr;
    post.definitionId = message && message->definition ? message->definition->Id() : 0;
    if (message) {
        const char* body = message->body.GetText();
        const char* subject = message->subjectText.GetText();
        // A std::string can't be built from null, so a missing text is stored as empty.
        post.body = body ? body : "";
        post.subjectText = subject ? subject : "";
    }
}

}  // namespace varnok
