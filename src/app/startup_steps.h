#pragma once

#include "app/capsule/main/capsule_data_provider.h"

#include <functional>

class QObject;

namespace ks {

class BackendClient;

// Start-up steps of the main process that wait for something before start-up goes on.
class StartupSteps {
public:
    // The weather texts the capsule's overview is described with: the launcher's, for the
    // whole run, whether or not the launcher is ever opened.
    static CapsuleDataProvider::Translator weatherTexts();
    // Starts the capsule data provider and continues with `next` once its first refresh has
    // been attempted (at least two seconds), whatever its outcome; not when `context` is gone
    // by then.
    static void startCapsuleDataProvider(CapsuleDataProvider& provider, QObject* context,
                                         std::function<void()> next);
    // Asks the backend for its preferences and registers or removes the start at log-in to
    // match `auto_start`; hands it the stored AI key when it holds none (it keeps keys in
    // memory only). Nothing changes when the backend does not answer.
    static void syncAutostart(BackendClient& backend, QObject* context);
};

} // namespace ks
