#include "server/image_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

#include "server/http_answer.h"

namespace corvane {

namespace {

// Phone images are small; the limit keeps a misplaced large file from being sent whole.
constexpr std::size_t kReadLimit = 8192;

void eraseAll(std::string& text, std::string_view piece) {
    std::size_t at = 0;
    while ((at = text.find(piece, at)) != std::string::npos) text.erase(at, piece.size());
}

bool accepts(const ParsedRequest& request, std::string_view type) {
    return std::any_of(request.Accept.begin(), request.Accept.end(),
                       [type](const HeaderItem& item) { return item.Value == type; });
}

struct ImageKind {
    int32_t Code;
    std::string_view Extension;
};

constexpr ImageKind kPng{ContentType::Png, ".png"};
constexpr ImageKind kWbmp{ContentType::Wbmp, ".wbmp"};
constexpr ImageKind kBmp{ContentType::Bmp, ".bmp"};

// The kind for ".img": colour phones and PNG takers get PNG; every phone can
// show WBMP, so it is the fallback.
ImageKind kindFor(const ParsedRequest& request) {
    if (request.Accept.empty()) return kWbmp;
    if (accepts(request, "image/png") || request.Device.IsColor == "1") return kPng;
    if (accepts(request, "image/vnd.wap.wbmp")) return kWbmp;
    if (accepts(request, "image/bmp")) return kBmp;
    return kWbmp;
}

std::string extensionOf(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    std::string extension = path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// Where the open file fd really lies, as the kernel resolved it, is folder itself.
bool openedInside(int fd, const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path resolved =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return !error && resolved.parent_path() == folder;
}

// The bytes (at most kReadLimit) of the plain file fileName in folder, or
// nothing. A link is never followed, not even to another image: a link put
// into Images could otherwise serve any file the program may read. The file
// opened must also lie in the folder itself, checked on the open file.
std::optional<std::string> readImageFile(const std::filesystem::path& folder, const std::string& fileName) {
    std::error_code error;
    const std::filesystem::path images = std::filesystem::canonical(folder, error);
    if (error) return std::nullopt;

    // Non-blocking, so that a pipe carrying an image name cannot hang the server.
    const int fd = ::open((images / fileName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && openedInside(fd, images)) {
        std::string content(kReadLimit, '\0');
        std::size_t count = 0;
        while (count < content.size()) {
            const ssize_t n = ::read(fd, content.data() + count, content.size() - count);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            count += static_cast<std::size_t>(n);
        }
        content.resize(count);
        bytes = std::move(content);
    }
    ::close(fd);
    return bytes;
}

std::string notFound() { return answerHeader(ContentType::Wml | ContentType::NotFound, 0, ""); }

}  // namespace

std::string imageAnswer(const ParsedRequest& request, const std::string& programFolder) {
    std::string path = request.Path;
    eraseAll(path, "\\..");
    eraseAll(path, "/..");
    if (!path.empty() && (path.front() == '\\' || path.front() == '/')) path.erase(0, 1);

    const std::string extension = extensionOf(path);
    ImageKind kind{};
    if (extension == ".img") {
        eraseAll(path, ".img");
        kind = kindFor(request);
        path += kind.Extension;
    } else if (extension == kPng.Extension) {
        kind = kPng;
    } else if (extension == kWbmp.Extension) {
        kind = kWbmp;
    } else if (extension == kBmp.Extension) {
        kind = kBmp;
    } else {
        return notFound();
    }

    const std::size_t separator = path.find_last_of("/\\");
    const std::string fileName = separator == std::string::npos ? path : path.substr(separator + 1);
    const std::optional<std::string> bytes = readImageFile(std::filesystem::path(programFolder) / "Images", fileName);
    if (!bytes) return notFound();
    return answerHeader(kind.Code, bytes->size(), "") + *bytes;
}

}  // namespace corvane
