#include "ui/transfer/safe_write.h"

#include "link/clone_protocol.h"
#include "link/write_check.h"
#include "model/document.h"
#include "model/image_diff.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "persistence/preferences.h"
#include "persistence/safety_settings.h"
#include "ui/backup_commands.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/transfer/diff_dialog.h"

#include <algorithm>
#include <memory>

namespace rv47 {

namespace {

// What a read starts from: rows the radio does not send hold a new
// document's values, never the document's.
RadioImage newDocumentImage() {
    auto scratch = std::make_unique<AppState>();
    scratch->image.settings().set(Setting::ChannelCount,
                                  static_cast<std::uint8_t>(scratch->channelCount()));
    setImageDefaults(*scratch);
    return scratch->image;
}

} // namespace

CloneTransfer::Outcome safeWriteToRadio(AppState& state, Prompts& prompts,
                                        TransferWindowHooks hooks, QWidget* owner,
                                        KeyValueStore& preferences) {
    const int lang = state.languageIndex;
    clone::prepareImageForWrite(state.image);
    PromptMessage question;
    question.text = qs(transferQuestion(clone::Direction::Write, lang));
    question.icon = PromptIcon::Question;
    question.buttons = PromptButtons::OkCancel;
    question.defaultButton = PromptAnswer::Ok;
    if (prompts.ask(owner, question) != PromptAnswer::Ok)
        return CloneTransfer::Outcome::Running;
    SafetySettings safety = readSafetySettings(preferences);

    // What the radio holds now, read without touching the document; rows
    // the write changes are read twice, so the backup holds no byte the
    // line changed.
    const int channels = std::clamp(state.channelCount(), 0, clone::kMaxChannels);
    RadioImage radio = newDocumentImage();
    {
        auto look = std::make_unique<AppState>(state);
        TransferWindow window(*look, clone::Direction::Read, prompts, {{}, hooks.setPortPanel},
                              owner);
        window.setTransferOptions(
            {.readInto = &radio, .writing = &state.image, .writingChannels = channels});
        window.exec();
        if (window.outcome() != CloneTransfer::Outcome::Completed) {
            // Said in so many words: the question alone leaves it open.
            const std::string why = window.transfer().causeText();
            if (!why.empty())
                prompts.ask(owner, {.text = qs(fillIn(text(FixedText::PreReadFailed, lang), {why})),
                                    .title = qs(text(FixedText::ModelName, lang)),
                                    .icon = PromptIcon::Information,
                                    .buttons = PromptButtons::Ok});
            return window.outcome();
        }
        state.portNumber = look->portNumber; // the scan may have found it elsewhere
    }
    // Without a backup the changes are shown in any case: the user decides.
    const bool kept = keepBackup(prompts, owner, lang, radio, preferences);

    if (safety.showChangesBeforeWrite || !kept) {
        const ImageDiff diff = diffImages(
            radio, clone::radioAfterWrite(radio, state.image, channels), lang, state.numberFormat);
        bool show = safety.showChangesBeforeWrite;
        const bool write = askWriteChanges(prompts, owner, diff, lang, show);
        if (show != safety.showChangesBeforeWrite) {
            safety.showChangesBeforeWrite = show;
            writeSafetySettings(preferences, safety);
        }
        if (!write)
            return CloneTransfer::Outcome::Running;
    }

    TransferWindow window(state, clone::Direction::Write, prompts, std::move(hooks), owner);
    window.setTransferOptions({.verify = safety.verifyAfterWrite});
    window.exec();
    return window.outcome();
}

} // namespace rv47
