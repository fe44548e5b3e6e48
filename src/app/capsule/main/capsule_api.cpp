/*
 * Forwards each CapsuleAPI call to the controller that CapsuleController::current() returns, and
 * does nothing when that is null. The loading, success and error states share one helper, which
 * traces the call and replaces an empty text with the state's default. defaultText reads that
 * default from the live controller's catalogue, or from the Chinese one while no controller
 * exists, so callers get a text either way.
 */
#include "app/capsule/main/capsule_api.h"

#include "app/capsule/main/capsule_controller.h"
#include "app/l10n/strings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCapsuleApi, "kestrova.capsule.api")

namespace ks {

namespace {

// Traces before the null check, so calls made while no controller exists still reach the log,
// marked as such. `key` is used only when `text` is empty: loading() with no argument shows
// defaultText("capsuleLoading").
void show(PillState state, const QString& text, const char* key) {
    CapsuleController* controller = CapsuleController::current();
    qCDebug(lcCapsuleApi) << pillStateName(state) << text << (controller ? "" : "(no controller)");
    if (!controller)
        return;
    controller->setPill(state, text.isEmpty() ? CapsuleAPI::defaultText(QLatin1String(key)) : text);
}

} // namespace

// Idle takes no text and is not traced; it only reaches the controller.
void CapsuleAPI::idle() {
    if (CapsuleController* controller = CapsuleController::current())
        controller->setPill(PillState::Idle);
}

void CapsuleAPI::loading(const QString& text) {
    show(PillState::Loading, text, "capsuleLoading");
}

void CapsuleAPI::success(const QString& text) {
    show(PillState::Success, text, "capsuleSuccess");
}

void CapsuleAPI::error(const QString& text) {
    show(PillState::Error, text, "capsuleError");
}

void CapsuleAPI::notify(const QString& text) {
    if (CapsuleController* controller = CapsuleController::current())
        controller->setNotify(text);
}

void CapsuleAPI::music(const QString& title, const QString& artist, double progress) {
    if (CapsuleController* controller = CapsuleController::current())
        controller->setMusic(title, artist, progress);
}

void CapsuleAPI::updateProgress(double progress) {
    if (CapsuleController* controller = CapsuleController::current())
        controller->updateMusicProgress(progress);
}

void CapsuleAPI::musicPlaying(bool playing) {
    if (CapsuleController* controller = CapsuleController::current())
        controller->setMusicPlaying(playing);
}

void CapsuleAPI::answer(const AnswerCard& card) {
    if (CapsuleController* controller = CapsuleController::current())
        controller->showAnswer(card);
}

// The callback is moved into the controller; with no controller it is destroyed here without being
// called.
void CapsuleAPI::confirm(const ConfirmCard& card, std::function<void(bool allow)> decided) {
    if (CapsuleController* controller = CapsuleController::current())
        controller->showConfirm(card, std::move(decided));
}

void CapsuleAPI::closeConfirm(const QString& id) {
    if (CapsuleController* controller = CapsuleController::current())
        controller->closeConfirm(id);
}

void CapsuleAPI::setButton(const QString& id, std::function<void()> action) {
    if (CapsuleController* controller = CapsuleController::current())
        controller->setButton(id, std::move(action));
}

QString CapsuleAPI::defaultText(const QString& key) {
    if (const CapsuleController* controller = CapsuleController::current())
        return controller->defaultText(key);
    return S::chinese().text(TextTable::Capsule, key);
}

} // namespace ks
