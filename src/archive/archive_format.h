#pragma once

// The words of the "app.pelk" format that every reader and writer must agree on. tools/pelk-pack.js writes the
// same texts; its copy of this list must stay equal to this one, and the packer test reads a packed archive back
// with this reader to prove it.
//
//   node              key            JSON type           meaning
//   directory         "files"        object name->node   the entries of the directory
//   link              "link"         string              target, from the archive root, '/' or '\' separated
//   file              "size"         integer             content length in bytes
//   file              "unpacked"     boolean, optional   true: the content is in the unpacked folder
//   packed file       "offset"       decimal string      start of the content in the data area
//   file              "executable"   boolean, optional   the executable flag
//   file              "integrity"    object, optional    the integrity record:
//     integrity       "algorithm"    string              "SHA256"
//     integrity       "hash"         string              SHA-256 of the whole content, lower-case hex
//     integrity       "blockSize"    integer > 0         length of the blocks the content is cut into
//     integrity       "blocks"       array of strings    SHA-256 of each block, lower-case hex, in order

#include <string_view>

namespace archive {

inline constexpr std::string_view kChildTableKey = "files";
inline constexpr std::string_view kLinkTargetKey = "link";
inline constexpr std::string_view kContentLengthKey = "size";
inline constexpr std::string_view kUnpackedKey = "unpacked";
inline constexpr std::string_view kDataPositionKey = "offset";
inline constexpr std::string_view kExecutableKey = "executable";
inline constexpr std::string_view kIntegrityKey = "integrity";

inline constexpr std::string_view kDigestAlgorithmKey = "algorithm";
inline constexpr std::string_view kWholeDigestKey = "hash";
inline constexpr std::string_view kBlockSizeKey = "blockSize";
inline constexpr std::string_view kBlockDigestsKey = "blocks";

// The only digest algorithm an integrity record may name.
inline constexpr std::string_view kSha256AlgorithmName = "SHA256";

// The final extension that makes a file an archive, and the one added to an archive's name to name the folder
// beside it that holds its unpacked entries ("app.pelk" -> "app.pelk.unpacked").
inline constexpr std::string_view kArchiveExtension = ".pelk";
inline constexpr std::string_view kUnpackedFolderExtension = "unpacked";

}  // namespace archive
