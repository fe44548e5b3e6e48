/*
 * Keeps a 32-byte master key in the Secret Service through libsecret's blocking password calls,
 * stored as 64 lowercase hex characters under a schema keyed by application and key name. load
 * looks the key up first. Only when the key is missing and creation is requested does it generate
 * random bytes and store them. A malformed entry fails instead of being overwritten. Every service
 * call runs under a CancelAfter watchdog that cancels it once the timeout passes, and describe
 * turns the outcome into text that tells a timeout, an unreachable service and a refusal apart.
 */
#include "platform/linux/master_key_store_linux.h"

#include <condition_variable>
#include <libsecret/secret.h>
#include <mutex>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <thread>

namespace ks::platform {

namespace {

constexpr const char* kApplication = "kestrova";

const SecretSchema* schema() {
    // Built once, on first use, in a function-local static, so libsecret always receives the same
    // schema pointer. The attribute slots left unset stay zeroed by the value-initialisation, and
    // that zeroed entry ends the attribute list.
    static const SecretSchema s = [] {
        SecretSchema schema{};
        schema.name = "org.kestrova.SecretStore.MasterKey";
        schema.flags = SECRET_SCHEMA_NONE;
        schema.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[1] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return schema;
    }();
    return &s;
}

// libsecret's blocking calls wait without limit for a prompt or a silent service; a watchdog
// thread cancels the call once the time is up.
class CancelAfter {
public:
    explicit CancelAfter(std::chrono::milliseconds timeout) : _cancellable(g_cancellable_new()) {
        // The thread waits on the condition variable until finish() sets _done or the timeout
        // passes. wait_for returns false only when the time ran out with _done still false, and
        // only then is the call cancelled and _fired recorded.
        _thread = std::thread([this, timeout] {
            std::unique_lock lock(_mutex);
            if (!_cv.wait_for(lock, timeout, [this] { return _done; })) {
                _fired = true;
                g_cancellable_cancel(_cancellable);
            }
        });
    }
    // finish() joins the watchdog before the unref, so the thread can never cancel a freed
    // cancellable. Calling finish() a second time after an explicit call does nothing, because the
    // thread is no longer joinable.
    ~CancelAfter() {
        finish();
        g_object_unref(_cancellable);
    }
    CancelAfter(const CancelAfter&) = delete;
    CancelAfter& operator=(const CancelAfter&) = delete;

    GCancellable* cancellable() const { return _cancellable; }
    // Stops the watchdog; true when it had already cancelled the call.
    bool finish() {
        {
            std::lock_guard lock(_mutex);
            _done = true;
        }
        _cv.notify_one();
        if (_thread.joinable())
            _thread.join();
        std::lock_guard lock(_mutex);
        return _fired;
    }

private:
    GCancellable* _cancellable;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _done = false;
    bool _fired = false;
};

// Splits failures into "no service to talk to" and "a service answered with an error". Any GIO
// error counts as unreachable. Among D-Bus errors, only the listed codes and the spawn range count
// as unreachable.
bool unreachable(const GError* error) {
    if (error->domain == G_IO_ERROR)
        return true; // no bus, refused connection, closed connection
    if (error->domain != G_DBUS_ERROR)
        return false;
    switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT:
    case G_DBUS_ERROR_FILE_NOT_FOUND:
        return true;
    default:
        // Every code from SPAWN_EXEC_FAILED through SPAWN_NO_MEMORY means the bus could not start
        // the service, so the whole range counts as unreachable.
        return error->code >= G_DBUS_ERROR_SPAWN_EXEC_FAILED &&
               error->code <= G_DBUS_ERROR_SPAWN_NO_MEMORY;
    }
}

std::string describe(GError* error, bool timedOut, std::chrono::milliseconds timeout) {
    // A timeout is checked first, because a cancelled call also carries a GIO cancellation error,
    // which would otherwise be reported as an unreachable service.
    if (timedOut) {
        return "the Secret Service did not answer within " + std::to_string(timeout.count()) +
               " ms";
    }
    const std::string message = error ? error->message : "unknown error";
    if (error && unreachable(error))
        return "no Secret Service is reachable (" + message + ")";
    return "the Secret Service refused (" + message + ")";
}

constexpr char kHex[] = "0123456789abcdef";

// Accepts only the lowercase digits that _store writes. 'A' gives -1, which makes the whole stored
// key malformed.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

MasterKeyStore::MasterKeyStore(std::string keyName, std::chrono::milliseconds timeout)
    : _keyName(std::move(keyName)), _timeout(timeout) {}

MasterKeyStore::Status MasterKeyStore::load(Key& key, bool create, std::string& error) {
    const Status status = _lookup(key, error);
    // Found and Failed are returned as they are. Only Missing with create goes on to make a new
    // key.
    if (status != Status::Missing || !create)
        return status;
    // RAND_bytes returns 1 only on success; any other result leaves the key unusable.
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        error = "the system's random source failed";
        return Status::Failed;
    }
    // The fresh key is wiped when storing fails, so the caller never holds a key that was not
    // saved.
    if (!_store(key, error)) {
        OPENSSL_cleanse(key.data(), key.size());
        return Status::Failed;
    }
    return Status::Found;
}

MasterKeyStore::Status MasterKeyStore::_lookup(Key& key, std::string& error) {
    CancelAfter deadline(_timeout);
    GError* gerror = nullptr;
    gchar* text =
        secret_password_lookup_sync(schema(), deadline.cancellable(), &gerror, "application",
                                    kApplication, "key", _keyName.c_str(), nullptr);
    // finish() stops the watchdog before the result is judged. It returns true when the lookup was
    // cancelled for running over the timeout.
    const bool timedOut = deadline.finish();
    // Any returned text is freed on failure too, since a cancelled call may still have produced
    // it.
    if (gerror || timedOut) {
        error = describe(gerror, timedOut, _timeout);
        if (gerror)
            g_error_free(gerror);
        secret_password_free(text);
        return Status::Failed;
    }
    // A null result with no error means no item matches the application and key attributes.
    if (!text)
        return Status::Missing;
    // Stored as lowercase hex: readable by any keyring browser, no padding rules to argue about.
    bool valid = std::char_traits<char>::length(text) == 2 * kKeySize;
    // Each pair is decoded high nibble first: "3f" gives 3*16+15 = 63. The loop stops at the first
    // bad pair, and the bytes decoded until then are cleansed below.
    for (std::size_t i = 0; valid && i < kKeySize; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        valid = high >= 0 && low >= 0;
        key[i] = static_cast<unsigned char>(valid ? high * 16 + low : 0);
    }
    secret_password_free(text);
    if (!valid) {
        // Never replace it: whatever it protected would be lost for good.
        OPENSSL_cleanse(key.data(), key.size());
        error = "the master key in the Secret Service is malformed";
        return Status::Failed;
    }
    return Status::Found;
}

bool MasterKeyStore::_store(const Key& key, std::string& error) {
    // Mirrors the decoding in _lookup: byte 0xa7 becomes 'a' followed by '7'.
    std::string text(2 * kKeySize, '0');
    for (std::size_t i = 0; i < kKeySize; ++i) {
        text[2 * i] = kHex[key[i] >> 4];
        text[2 * i + 1] = kHex[key[i] & 0x0f];
    }
    CancelAfter deadline(_timeout);
    GError* gerror = nullptr;
    const gboolean stored =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Kestrova secret store key",
                                   text.c_str(), deadline.cancellable(), &gerror, "application",
                                   kApplication, "key", _keyName.c_str(), nullptr);
    const bool timedOut = deadline.finish();
    // The hex copy of the key is wiped as soon as the call returns, whatever the outcome.
    OPENSSL_cleanse(text.data(), text.size());
    // A false result, a GError or a fired watchdog each count as failure on their own.
    if (!stored || gerror || timedOut) {
        error = describe(gerror, timedOut, _timeout);
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    return true;
}

} // namespace ks::platform
