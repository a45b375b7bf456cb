/*
 * An in-process registry kept as a tree of keys and named values, stored in one tab-separated text
 * file and reached through Windows-style Reg* calls. Key and value lookups ignore ASCII case,
 * while the first spelling given is kept for enumeration and saving. RegistryStore holds the
 * parsed tree and rereads the file only when the file's identity changes. Every change runs under
 * a mutex and an flock on a sibling lock file, and the whole tree is rewritten through a temporary
 * file and rename. KeyTable maps handles to key paths, and each public call resolves a handle plus
 * subkey into a path and walks the tree afresh.
 */
#include "platform/com/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace kv {

namespace {

// Save writes this as the file's first line, and Parse rejects any file whose first line differs.
constexpr const char* kHeader = "kvregistry 1";

// Only a-z are upper-cased, so "Foo" and "FOO" both fold to "FOO", while other bytes, including
// non-ASCII ones, must match exactly.
std::string Fold(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The map key is the folded name, and this field keeps the caller's spelling so enumeration and
// the saved file show it unchanged.
struct RegValue {
    std::string name;
    DWORD type{REG_SZ};
    std::string data; // text for REG_SZ, 4 little-endian bytes for REG_DWORD
};

// The name is set when Child creates the node, and later lookups with other casing reuse the node
// without renaming it.
struct RegNode {
    std::string name;
    std::map<std::string, RegValue> values;                 // by folded name
    std::map<std::string, std::unique_ptr<RegNode>> children; // by folded name
};

using KeyPath = std::vector<std::string>;

// Splits "A\B\\C" into its non-empty parts.
bool SplitPath(const char* text, KeyPath& out) {
    // A null subkey adds nothing, so the result stays the handle's own path. Empty parts are
    // dropped, so "A\\\\B\\" yields A and B.
    if (!text) return true;
    std::string part;
    for (const char* p = text; *p; ++p) {
        if (*p == '\\') {
            if (!part.empty()) out.push_back(std::move(part));
            part.clear();
        } else {
            part += *p;
        }
    }
    if (!part.empty()) out.push_back(std::move(part));
    return true;
}

// Escapes tab, newline and backslash so a line of the file holds one record.
std::string Escape(std::string_view text) {
    // Carriage return and NUL are escaped as well, so getline splitting and string data both
    // survive a round trip through Unescape.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// This reverses Escape. A trailing lone backslash or an unknown escape returns false, which Parse
// treats as a damaged file.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '0':
            out += '\0';
            break;
        default:
            return false;
        }
    }
    return true;
}

// Empty fields are kept, so "V\tA\t\tx" gives "V", "A", "" and "x". The result always has at least
// one part, which lets Parse read fields[0].
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return parts;
        start = tab + 1;
    }
}

// The returned pointer is owned by the parent's unique_ptr. It stays valid until that child is
// erased or the root is replaced.
RegNode* Child(RegNode& node, const std::string& name, bool create) {
    std::string key = Fold(name);
    auto it = node.children.find(key);
    if (it != node.children.end()) return it->second.get();
    if (!create) return nullptr;
    auto child = std::make_unique<RegNode>();
    child->name = name;
    RegNode* raw = child.get();
    node.children.emplace(key, std::move(child));
    return raw;
}

// An empty path returns the root itself. With create false, the walk stops at the first missing
// part and returns null.
RegNode* Walk(RegNode& root, const KeyPath& path, bool create) {
    RegNode* node = &root;
    for (const std::string& part : path) {
        node = Child(*node, part, create);
        if (!node) return nullptr;
    }
    return node;
}

// The file: a header line, then one line per key ("K", path parts) and per
// value ("V", the key's path parts, "", the value's name, its type, its
// data), every field escaped and separated by tabs. Keys come before their
// values and subkeys.
void Write(const RegNode& node, KeyPath& path, std::ostringstream& out) {
    // The root has no K line. Its values are written with an empty path, so their line starts
    // "V\t\t".
    if (!path.empty()) {
        out << 'K';
        for (const auto& p : path)
            out << '\t' << Escape(p);
        out << '\n';
    }
    for (const auto& [_, value] : node.values) {
        out << 'V';
        for (const auto& p : path)
            out << '\t' << Escape(p);
        // The double tab emits the empty field that Parse uses to find the end of the path. This
        // works because key parts are never empty.
        out << "\t\t" << Escape(value.name) << '\t';
        if (value.type == REG_DWORD) {
            uint32_t n = 0;
            // A REG_DWORD value holds exactly 4 bytes, as RegSetValueEx and Parse enforce. They
            // are written in decimal, for example "d\t255".
            std::memcpy(&n, value.data.data(), 4);
            out << "d\t" << n;
        } else {
            out << "s\t" << Escape(value.data);
        }
        out << '\n';
    }
    // Subkeys follow their key's own line and values in folded-name order. The path is pushed and
    // popped so it always names the node being written.
    for (const auto& [_, child] : node.children) {
        path.push_back(child->name);
        Write(*child, path, out);
        path.pop_back();
    }
}

bool Parse(const std::string& text, RegNode& root) {
    std::istringstream in(text);
    std::string line;
    // A partly filled root is left behind on failure, and Refresh discards it.
    if (!std::getline(in, line) || line != kHeader) return false;
    while (std::getline(in, line)) {
        // A blank line rejects the file. The final newline that Write emits produces no extra line
        // from getline.
        if (line.empty()) return false;
        auto fields = SplitTabs(line);
        if (fields[0] == "K") {
            if (fields.size() < 2) return false;
            KeyPath path;
            for (size_t i = 1; i < fields.size(); ++i) {
                std::string part;
                // Key parts must be non-empty and free of backslashes, the same shape that
                // SplitPath produces.
                if (!Unescape(fields[i], part) || part.empty() || part.find('\\') != std::string::npos)
                    return false;
                path.push_back(std::move(part));
            }
            // Creating with Walk also adds any intermediate keys that were not listed before.
            Walk(root, path, true);
        } else if (fields[0] == "V") {
            // V, path..., "", name, type, data
            if (fields.size() < 5) return false;
            size_t gap = 0;
            for (size_t i = 1; i < fields.size(); ++i)
                if (fields[i].empty()) {
                    gap = i;
                    break;
                }
            // Exactly the name, type and data must follow the gap. "V\tA\t\tx\ts\thi" has 7 fields
            // with gap 3, and a root value "V\t\tx\ts\thi" has 5 fields with gap 1.
            if (gap == 0 || gap + 4 != fields.size()) return false;
            KeyPath path;
            for (size_t i = 1; i < gap; ++i) {
                std::string part;
                if (!Unescape(fields[i], part)) return false;
                path.push_back(std::move(part));
            }
            // The key must already exist, which Write guarantees by emitting each K line before
            // that key's values.
            RegNode* node = Walk(root, path, false);
            if (!node) return false;
            RegValue value;
            if (!Unescape(fields[gap + 1], value.name)) return false;
            std::string_view type = fields[gap + 2];
            std::string data;
            if (!Unescape(fields[gap + 3], data)) return false;
            if (type == "d") {
                // Ten digits at most keeps strtoull within range. The 32-bit check then accepts
                // 4294967295 and rejects 4294967296.
                if (data.empty() || data.size() > 10 || data.find_first_not_of("0123456789") != std::string::npos)
                    return false;
                unsigned long long n = std::strtoull(data.c_str(), nullptr, 10);
                if (n > 0xFFFFFFFFull) return false;
                uint32_t v = static_cast<uint32_t>(n);
                value.type = REG_DWORD;
                value.data.assign(reinterpret_cast<const char*>(&v), 4);
            } else if (type == "s") {
                value.type = REG_SZ;
                value.data = std::move(data);
            } else {
                return false;
            }
            std::string key = Fold(value.name);
            // Two values whose names fold to the same key make the file damaged rather than
            // letting one silently replace the other.
            if (node->values.count(key)) return false;
            node->values.emplace(key, std::move(value));
        } else {
            return false;
        }
    }
    return true;
}

// This is a change detector for the cache. A missing file equals the default identity, which is
// why Refresh also checks m_loaded.
struct FileIdentity {
    bool exists{false};
    dev_t dev{};
    ino_t ino{};
    off_t size{};
    int64_t mtimeNs{};
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity Identify(const std::string& path) {
    struct stat st {};
    FileIdentity id;
    if (::stat(path.c_str(), &st) != 0) return id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

// Each ancestor directory is created, skipping the leading slash and ignoring mkdir errors such as
// an existing directory. For "/a/b/c.kv" it makes "/a" and "/a/b".
void MakeParentDirectories(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

class RegistryStore {
public:
    static RegistryStore& Instance() {
        // The store is allocated once and never deleted, so it stays usable during static
        // destruction.
        static auto* store = new RegistryStore;
        return *store;
    }

    // Runs read(root) on the current tree; ERROR_BADDB for a damaged file.
    LONG Read(const std::function<LONG(RegNode&)>& read) {
        // No file lock is taken here. Because Save replaces the file by rename, a reader sees
        // either the old file or the new one.
        std::lock_guard lock(m_mutex);
        if (!Refresh(false)) return ERROR_BADDB;
        return read(m_root);
    }

    // Runs change(root) on a fresh copy of the file under the file lock and
    // writes the result when change succeeds and says it changed something.
    LONG Modify(const std::function<LONG(RegNode&, bool& changed)>& change) {
        std::lock_guard lock(m_mutex);
        const std::string path = CurrentPath();
        MakeParentDirectories(path);
        // The lock goes on a separate file because the registry file is replaced by rename, and a
        // lock on the old inode would not cover the new one.
        int lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0) return ERROR_ACCESS_DENIED;
        while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
        }
        LONG result = ERROR_SUCCESS;
        bool changed = false;
        // Forcing a reread under the lock picks up writes by other processes that the identity
        // check might miss, such as an equal-size write within one mtime tick.
        if (!Refresh(true)) {
            result = ERROR_BADDB;
        } else {
            result = change(m_root, changed);
            if (result == ERROR_SUCCESS && changed) result = Save(path);
            if (result != ERROR_SUCCESS) m_identity = FileIdentity{}; // reread what is really there
        }
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
        return result;
    }

    std::string CurrentPath() const {
        // The path is recomputed on every call, so changes to the environment take effect at the
        // next Refresh. HOME=/h with no XDG_DATA_HOME gives "/h/.local/share/kv/registry.kv".
        if (const char* env = std::getenv("KV_REGISTRY"); env && *env) return env;
        std::string base;
        if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
            base = data;
        else if (const char* home = std::getenv("HOME"); home && *home)
            base = std::string(home) + "/.local/share";
        else
            base = "/tmp";
        return base + "/kv/registry.kv";
    }

private:
    // Rereads the file when it is another file or changed since the last
    // read; force ignores the cache. False when the file is damaged.
    bool Refresh(bool force) {
        const std::string path = CurrentPath();
        FileIdentity id = Identify(path);
        // On a cache hit the earlier damage verdict is returned again without reparsing.
        if (!force && path == m_path && id == m_identity && m_loaded) return !m_damaged;
        m_path = path;
        m_identity = id;
        m_loaded = true;
        // The tree is cleared first, so a missing file reads as an empty registry rather than an
        // error.
        m_root = RegNode{};
        m_damaged = false;
        if (!id.exists) return true;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            m_damaged = true;
            return false;
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A damaged file leaves an empty tree. Read then answers ERROR_BADDB and Modify refuses to
        // change it until the file itself changes.
        if (!Parse(text, m_root)) {
            m_root = RegNode{};
            m_damaged = true;
        }
        return !m_damaged;
    }

    // The whole tree is serialized on every save, not just the key that changed.
    LONG Save(const std::string& path) {
        std::ostringstream out;
        out << kHeader << '\n';
        KeyPath scratch;
        Write(m_root, scratch, out);
        const std::string text = out.str();
        // The process id keeps temporary names apart across processes. Within one process, m_mutex
        // serializes saves.
        const std::string temp = path + ".tmp." + std::to_string(::getpid());
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return ERROR_ACCESS_DENIED;
        size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(fd);
                ::unlink(temp.c_str());
                return ERROR_ACCESS_DENIED;
            }
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        // Rename replaces the file in one step, so readers never see a half-written registry.
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            ::unlink(temp.c_str());
            return ERROR_ACCESS_DENIED;
        }
        // Recording the new identity lets the next Read reuse the tree in memory instead of
        // reparsing the file it just wrote.
        m_identity = Identify(path);
        return ERROR_SUCCESS;
    }

    std::mutex m_mutex;
    RegNode m_root;
    std::string m_path;
    FileIdentity m_identity;
    // This stays false until the first Refresh, so the first Read always loads even when a missing
    // file matches the default identity.
    bool m_loaded{false};
    bool m_damaged{false};
};

// Open keys: the handle names a path, looked up afresh on every call, so a
// key deleted meanwhile is reported instead of reached.
class KeyTable {
public:
    static KeyTable& Instance() {
        static auto* table = new KeyTable;
        return *table;
    }
    // Handles count up from m_next and are never reused, so a closed handle cannot alias a newer
    // key.
    HKEY Add(KeyPath path) {
        std::lock_guard lock(m_mutex);
        HKEY handle = m_next++;
        m_keys.emplace(handle, std::move(path));
        return handle;
    }
    // The three predefined roots map to one-part paths and are never stored in m_keys.
    bool Find(HKEY key, KeyPath& path) {
        switch (key) {
        case HKEY_CLASSES_ROOT:
            path = {"HKEY_CLASSES_ROOT"};
            return true;
        case HKEY_CURRENT_USER:
            path = {"HKEY_CURRENT_USER"};
            return true;
        case HKEY_LOCAL_MACHINE:
            path = {"HKEY_LOCAL_MACHINE"};
            return true;
        default:
            break;
        }
        std::lock_guard lock(m_mutex);
        auto it = m_keys.find(key);
        if (it == m_keys.end()) return false;
        path = it->second;
        return true;
    }
    bool Remove(HKEY key) {
        std::lock_guard lock(m_mutex);
        return m_keys.erase(key) != 0;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<HKEY, KeyPath> m_keys;
    HKEY m_next{0x1000};
};

// The full path of key\subKey, or an error.
LONG Resolve(HKEY key, const char* subKey, KeyPath& path) {
    if (!KeyTable::Instance().Find(key, path)) return ERROR_INVALID_HANDLE;
    // The handle's path is extended without checking that the key exists. HKEY_CURRENT_USER with
    // "Software\\Kv" gives {"HKEY_CURRENT_USER", "Software", "Kv"}.
    SplitPath(subKey, path);
    return ERROR_SUCCESS;
}

LONG CopyOut(const std::string& text, char* buffer, DWORD size) {
    // There must be room for the terminator, so "abc" needs a size of 4. A short buffer reports no
    // required size.
    if (!buffer || size < text.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return ERROR_SUCCESS;
}

} // namespace

extern "C" {

LONG RegCreateKey(HKEY key, const char* subKey, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = 0;
    KeyPath path;
    if (LONG r = Resolve(key, subKey, path)) return r;
    LONG r = RegistryStore::Instance().Modify([&](RegNode& root, bool& changed) {
        // The change flag is set only when the key is absent, so opening an existing key takes the
        // lock but does not rewrite the file.
        changed = Walk(root, path, false) == nullptr;
        Walk(root, path, true);
        return ERROR_SUCCESS;
    });
    // A handle is issued only after the key is known to exist in the saved tree.
    if (r == ERROR_SUCCESS) *result = KeyTable::Instance().Add(std::move(path));
    return r;
}

LONG RegOpenKey(HKEY key, const char* subKey, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = 0;
    KeyPath path;
    if (LONG r = Resolve(key, subKey, path)) return r;
    // Only existence is checked here. The handle stores the path, and later calls report
    // ERROR_KEY_DELETED if the key has been removed.
    LONG r = RegistryStore::Instance().Read(
        [&](RegNode& root) { return Walk(root, path, false) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND; });
    if (r == ERROR_SUCCESS) *result = KeyTable::Instance().Add(std::move(path));
    return r;
}

LONG RegCloseKey(HKEY key) {
    // The roots were never added to the table, so closing them is a no-op.
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    return KeyTable::Instance().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (type != REG_SZ && type != REG_DWORD) return ERROR_INVALID_PARAMETER;
    if (!data && size) return ERROR_INVALID_PARAMETER;
    RegValue value;
    value.name = name ? name : "";
    value.type = type;
    if (type == REG_DWORD) {
        // A REG_DWORD must be given exactly 4 bytes.
        if (size != 4) return ERROR_INVALID_PARAMETER;
        value.data.assign(reinterpret_cast<const char*>(data), 4);
    } else {
        // Text stops at the first NUL, so "ab\0" with size 3 stores "ab", and any data after an
        // embedded NUL is lost.
        value.data.assign(reinterpret_cast<const char*>(data), size);
        // The terminating zero, when counted, is not part of the text.
        if (size_t zero = value.data.find('\0'); zero != std::string::npos) value.data.resize(zero);
    }
    KeyPath path;
    if (LONG r = Resolve(key, nullptr, path)) return r;
    return RegistryStore::Instance().Modify([&](RegNode& root, bool& changed) {
        RegNode* node = Walk(root, path, false);
        if (!node) return ERROR_KEY_DELETED;
        auto& slot = node->values[Fold(value.name)];
        // A whole-value comparison skips the save when the stored value is identical. A change
        // that differs only in the name's case still counts and updates the stored spelling.
        changed = slot.name != value.name || slot.type != value.type || slot.data != value.data;
        slot = value;
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    KeyPath path;
    if (LONG r = Resolve(key, nullptr, path)) return r;
    return RegistryStore::Instance().Read([&](RegNode& root) -> LONG {
        RegNode* node = Walk(root, path, false);
        if (!node) return ERROR_KEY_DELETED;
        auto it = node->values.find(Fold(name ? name : ""));
        if (it == node->values.end()) return ERROR_FILE_NOT_FOUND;
        const RegValue& value = it->second;
        if (type) *type = value.type;
        // Strings count their terminator, so "abc" needs 4. A DWORD needs 4.
        const DWORD needed = static_cast<DWORD>(value.data.size() + (value.type == REG_SZ ? 1 : 0));
        if (!size) return ERROR_SUCCESS;
        const DWORD room = *size;
        *size = needed;
        if (!data) return ERROR_SUCCESS;
        if (room < needed) return ERROR_MORE_DATA;
        std::memcpy(data, value.data.data(), value.data.size());
        if (value.type == REG_SZ) data[value.data.size()] = 0;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY key, const char* name) {
    KeyPath path;
    if (LONG r = Resolve(key, nullptr, path)) return r;
    return RegistryStore::Instance().Modify([&](RegNode& root, bool& changed) -> LONG {
        RegNode* node = Walk(root, path, false);
        if (!node) return ERROR_KEY_DELETED;
        // A missing value returns ERROR_FILE_NOT_FOUND and leaves the file unwritten.
        changed = node->values.erase(Fold(name ? name : "")) != 0;
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

static LONG DeleteKey(HKEY key, const char* subKey, bool tree) {
    KeyPath path;
    if (LONG r = Resolve(key, subKey, path)) return r;
    return RegistryStore::Instance().Modify([&](RegNode& root, bool& changed) -> LONG {
        RegNode* node = Walk(root, path, false);
        if (!node) return ERROR_FILE_NOT_FOUND;
        // A tree delete with no subkey empties the key but keeps it, so handles to it remain
        // usable.
        if (tree && (!subKey || !*subKey)) {
            changed = !node->children.empty() || !node->values.empty();
            node->children.clear();
            node->values.clear();
            return ERROR_SUCCESS;
        }
        // A one-part path is a root key, and deleting it is refused.
        if (path.size() <= 1) return ERROR_ACCESS_DENIED; // the roots stay
        if (!tree && !node->children.empty()) return ERROR_ACCESS_DENIED;
        KeyPath parentPath(path.begin(), path.end() - 1);
        // The parent must exist because node was just found beneath it.
        RegNode* parent = Walk(root, parentPath, false);
        // Erasing the child destroys its whole subtree. Handles inside it then get
        // ERROR_KEY_DELETED.
        parent->children.erase(Fold(path.back()));
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKey(HKEY key, const char* subKey) {
    // An empty subkey is refused so that a key cannot delete itself through its own handle.
    if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
    return DeleteKey(key, subKey, false);
}

LONG RegDeleteTree(HKEY key, const char* subKey) {
    return DeleteKey(key, subKey, true);
}

LONG RegEnumKey(HKEY key, DWORD index, char* name, DWORD nameSize) {
    KeyPath path;
    if (LONG r = Resolve(key, nullptr, path)) return r;
    return RegistryStore::Instance().Read([&](RegNode& root) -> LONG {
        RegNode* node = Walk(root, path, false);
        if (!node) return ERROR_KEY_DELETED;
        // The index follows folded-name order, so it is stable across calls only while no subkey
        // is added or removed.
        if (index >= node->children.size()) return ERROR_NO_MORE_ITEMS;
        auto it = node->children.begin();
        std::advance(it, index);
        return CopyOut(it->second->name, name, nameSize);
    });
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type) {
    if (!nameSize) return ERROR_INVALID_PARAMETER;
    KeyPath path;
    if (LONG r = Resolve(key, nullptr, path)) return r;
    return RegistryStore::Instance().Read([&](RegNode& root) -> LONG {
        RegNode* node = Walk(root, path, false);
        if (!node) return ERROR_KEY_DELETED;
        if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
        auto it = node->values.begin();
        std::advance(it, index);
        if (type) *type = it->second.type;
        LONG r = CopyOut(it->second.name, name, *nameSize);
        *nameSize = static_cast<DWORD>(it->second.name.size());
        return r;
    });
}

} // extern "C"

std::optional<std::string> RegReadString(HKEY root, const std::string& subKey, const std::string& name) {
    KeyPath path;
    if (Resolve(root, subKey.c_str(), path) != ERROR_SUCCESS) return std::nullopt;
    std::optional<std::string> found;
    // Read's result is ignored. found is set only when the lambda succeeds, so a bad handle, a
    // damaged file, a missing key or value, or a DWORD value all give nullopt.
    RegistryStore::Instance().Read([&](RegNode& tree) -> LONG {
        RegNode* node = Walk(tree, path, false);
        if (!node) return ERROR_FILE_NOT_FOUND;
        auto it = node->values.find(Fold(name));
        if (it == node->values.end() || it->second.type != REG_SZ) return ERROR_FILE_NOT_FOUND;
        found = it->second.data;
        return ERROR_SUCCESS;
    });
    return found;
}

LONG RegWriteString(HKEY root, const std::string& subKey, const std::string& name, const std::string& value) {
    HKEY key = 0;
    // The key and any missing parents are created first, and the handle is closed whether or not
    // the write succeeds.
    if (LONG r = RegCreateKey(root, subKey.c_str(), &key)) return r;
    LONG r = RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                           static_cast<DWORD>(value.size()));
    RegCloseKey(key);
    return r;
}

std::string RegistryPath() {
    // The path comes from the current environment, so it can differ from the file the store last
    // read.
    return RegistryStore::Instance().CurrentPath();
}

} // namespace kv
