/*
 * Adapts a ChatVm into the Rpc callable MiniWindow takes, passing every argument through.
 */
#include "support/launcher_support.h"

#include "app/viewmodel/chat_vm.h"

namespace ks::test {

// The chat pointer is captured as is and must outlive the returned function.
MiniWindow::Rpc rpcThrough(ChatVm* chat) {
    return [chat](const QString& method, const QVariantMap& params,
                  std::optional<std::chrono::milliseconds> timeout, QObject* context,
                  MiniWindow::RpcReply done) {
        chat->callRpc(method, params, timeout, context, std::move(done));
    };
}

} // namespace ks::test
