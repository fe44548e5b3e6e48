/*
 * Builds the capsule status notice shown when backend restarts stop, and wires it to the
 * launcher's gaveUp signal. The signal reaches the outbox at most once per connect() call.
 */
#include "host/backend/backend_give_up_notice.h"

#include "host/backend/backend_launcher.h"
#include "host/capsule_link/capsule_outbox.h"
#include "host/capsule_link/capsule_render_command.h"

#include <QObject>
#include <memory>
#include <utility>

namespace ks {

std::string BackendGiveUpNotice::command() {
    CapsuleRender notice;
    notice.type = "status";
    notice.text = "后台服务反复崩溃，已停止自动重启，请重新启动 Kestrova";
    notice.success = false;
    // The notice is rendered as an unsuccessful status.
    notice.duration = 10;
    return buildCapsuleRenderCommand(notice);
}

void BackendGiveUpNotice::connect(BackendLauncher& launcher, CapsuleOutbox& outbox,
                                  QObject* context) {
    // The launcher says it once; the flag keeps it once should that ever change.
    auto sent = std::make_shared<bool>(false);
    // The outbox is captured by reference and must outlive the connection, which ends with
    // `context`.
    QObject::connect(&launcher, &BackendLauncher::gaveUp, context, [&outbox, sent] {
        // exchange returns the previous value, so only the first signal sends the notice.
        if (std::exchange(*sent, true))
            return;
        outbox.send(command());
    });
}

} // namespace ks
