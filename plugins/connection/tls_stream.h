#pragma once
// TLS for the secure listener. One server context per listener, made from
// the certificate and key files; per accepted socket one TlsStream that the
// carrier drives from the socket's readiness notices. Nothing here blocks,
// waits or starts a thread: every call does what the socket allows right
// now and says what it is waiting for, so a client that stalls mid-handshake
// costs one idle connection until the carrier's idle timeout ends it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct ssl_st;
struct ssl_ctx_st;

namespace corvane::connection {

// What a call achieved, or what it waits for.
enum class TlsProgress {
    Done,       // the handshake is complete, or bytes were moved (see TlsTransfer::bytes)
    WantRead,   // call again once the socket is readable (FD_READ)
    WantWrite,  // call again once the socket is writable (FD_WRITE)
    Eof,        // the client ended the session (close_notify, or a plain hang-up)
    Failed,     // the session is unusable; error() says why; close the socket
};

struct TlsTransfer {
    TlsProgress progress = TlsProgress::Failed;
    std::size_t bytes = 0;  // bytes read or written; only with Done
};

// The shared settings of every session of one listener: TLS 1.2 and 1.3
// only, no compression, no renegotiation by the client, forward-secret AEAD
// ciphers for TLS 1.2 and the library's TLS 1.3 suites.
class TlsServerContext {
public:
    // Reads the certificate (PEM, optionally followed by its chain) and its
    // private key (PEM, without a pass phrase: nobody is there to type one).
    // nullptr when they cannot be used, with a one-line reason in error that
    // names the file.
    static std::unique_ptr<TlsServerContext> fromFiles(const std::string& certificateFile,
                                                       const std::string& keyFile, std::string& error);
    ~TlsServerContext();
    TlsServerContext(const TlsServerContext&) = delete;
    TlsServerContext& operator=(const TlsServerContext&) = delete;

    ssl_ctx_st* native() const { return context_; }

private:
    explicit TlsServerContext(ssl_ctx_st* context) : context_(context) {}
    ssl_ctx_st* context_;
};

// The socket under a stream, and what it reported last.
struct TlsSocket {
    int fd = -1;
    int error = 0;     // errno of the last failed send or receive
    bool eof = false;  // the client has hung up
};

// The server side of one TLS session over an accepted, non-blocking socket.
// The socket stays the caller's: the stream never closes it. The stream
// keeps the context alive as long as it needs it. It must stay where it was
// made (it is neither copied nor moved): hold it by unique_ptr.
class TlsStream {
public:
    TlsStream(const TlsServerContext& context, int fd);
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // Moves the handshake on. Done once it is complete; Failed for anything
    // that is not a TLS 1.2 or 1.3 client we share a cipher with, a garbage
    // or cut-off hello, or a hang-up before the end.
    TlsProgress handshake();

    // Decrypted bytes into buffer, at most capacity. Done with bytes > 0;
    // Eof when the client has ended the session.
    TlsTransfer read(char* buffer, std::size_t capacity);

    // Encrypts and sends some of bytes: Done with how many went (possibly
    // fewer than count; send the rest later). After WantRead or WantWrite the
    // next call must offer the same bytes again (the buffer may have moved
    // and grown meanwhile), as TLS has already taken them into a record.
    TlsTransfer write(const char* bytes, std::size_t count);

    // Sends our close_notify and returns without waiting for the client's:
    // Done once it is out, or when there is no session left to close (the
    // handshake never finished or the session failed), WantWrite while the
    // socket is full. After Done the carrier ends its side of the socket as
    // it does for plain HTTP. Later calls do nothing and say Done: reading
    // goes on as before.
    TlsProgress shutdown();

    // Decrypted or received bytes are waiting inside the stream. The socket
    // no longer signals them as readable, so the carrier reads on (or posts
    // itself a reminder) rather than waiting for FD_READ.
    bool hasBufferedInput() const;

    bool established() const { return established_; }
    // The negotiated protocol ("TLSv1.3"), empty before the handshake is done.
    std::string protocol() const;
    // Why the session failed, as one line for the log ("TLS handshake failed:
    // unsupported protocol"); empty while it has not.
    const std::string& error() const { return error_; }

private:
    void begin();
    TlsProgress progressOf(int result, const char* stage);
    TlsProgress hungUp(const char* stage);
    TlsProgress ended() const;
    TlsProgress fail(const char* stage, const std::string& why);

    TlsSocket socket_;
    ssl_st* ssl_ = nullptr;
    bool established_ = false;
    // No close_notify may follow: the session failed, or the client hung up
    // without one.
    bool over_ = false;
    bool closeSent_ = false;  // our close_notify is out
    std::string error_;
};

// What the first byte a client sends on the secure port says it is. One
// byte is enough to tell and is always there once the socket is readable;
// waiting for more would let a client that sends one byte and stalls keep
// the socket readable, and the main thread awake, until the idle timeout.
enum class FirstBytes {
    Nothing,       // nothing has arrived yet: wait for FD_READ
    TlsHandshake,  // a TLS handshake record (0x16): start a TlsStream
    PlainHttp,     // a request line of plain HTTP: answer plainHttpRefusal() and close
    Other,         // neither: close
    Closed,        // the client hung up or the connection failed
};

FirstBytes classifyFirstBytes(std::string_view bytes);

// Peeks at the socket without taking anything from it.
FirstBytes peekFirstBytes(int fd);

// The whole answer, in plain HTTP, to a plain HTTP request on the secure
// port: it tells the person at the phone to put https:// in front.
std::string_view plainHttpRefusal();

}  // namespace corvane::connection
