#include "server/image_server.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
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
    const std::filesystem::path file = std::filesystem::path(programFolder) / "Images" / fileName;

    // Only plain files: a folder or a pipe that happens to carry an image name
    // must not hang or confuse the server.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return notFound();
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return notFound();
    std::string bytes(kReadLimit, '\0');
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(stream.gcount()));

    return answerHeader(kind.Code, bytes.size(), "") + bytes;
}

}  // namespace corvane
