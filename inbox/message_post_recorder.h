#pragma once
// A record of every message post, for tests: while a recorder lives, each
// call of MessageManager::PostMessage is noted with its subject, id and
// arguments, and whether a message came of it. Tests of any subsystem can
// so check what it posts without message files (without definitions nothing
// is posted, but every attempt is recorded).
//
// One recorder is active at a time; a new one hides the one before it until
// it goes. Use it on the thread that posts.

#include <cstdint>
#include <string>
#include <vector>

#include "base/object_ref.h"
#include "inbox/message_args.h"
#include "inbox/message_parameters.h"

namespace varnok {

class InboxMessage;

struct RecordedPost {
    ObjectRef subject;
    std::int32_t id = 0;
    std::vector<MessageArg> args;
    // True when a message was posted; its chosen definition id (0 when none).
    bool posted = false;
    std::int32_t definitionId = 0;
    // The posted message's body and subject texts as they expanded.
    std::string body;
    std::string subjectText;
    // The definition the selector chose (0 when none), and the parameters
    // its tokens read, also when the filter or a full inbox then kept the
    // message from being posted.
    std::int32_t chosenId = 0;
    MessageParameters params;
};

class MessagePostRecorder {
public:
    MessagePostRecorder();
    ~MessagePostRecorder();
    MessagePostRecorder(const MessagePostRecorder&) = delete;
    MessagePostRecorder& operator=(const MessagePostRecorder&) = delete;

    const std::vector<RecordedPost>& Posts() const { return posts_; }
    // Attempts with this id.
    std::int32_t Count(std::int32_t id) const;
    // The latest attempt with this id; null when none.
    const RecordedPost* Last(std::int32_t id) const;
    void Clear() { posts_.clear(); }

    // Used by PostMessage: notes an attempt and answers its number (-1 when
    // no recorder is active), then notes its outcome.
    static std::int32_t Begin(const ObjectRef& subject, std::int32_t id, const std::vector<MessageArg>& args);
    static void Finish(std::int32_t number, const InboxMessage* message);
    // Notes the definition the selector chose and the parameters it left.
    static void NoteChoice(std::int32_t number, std::int32_t chosenId, const MessageParameters& params);
    static bool Active();

private:
    std::vector<RecordedPost> posts_;
    MessagePostRecorder* previous_ = nullptr;
};

}  // namespace varnok
