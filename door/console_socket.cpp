/*
 * Names, claims and releases the node's Unix-domain console socket. A claim binds under a 077
 * umask while holding an exclusive lock on the current directory. On EADDRINUSE it probes the name
 * with a connect, and only when nobody answers and the file is a socket does it unlink and bind
 * again. The claim records the file's device and inode, so release unlinks only this door's own
 * file. The peer checks compare the connecting process's uid with this process's effective uid.
 */
#include "door/console_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::string_view kPrefix = "qmart-console-";
constexpr std::string_view kSuffix = ".sock";
constexpr int kListenBacklog = 16;

// sun_path must keep a terminating zero, so a name as long as the array is refused. The zeroed
// struct supplies that zero.
bool address_of(const std::string& name, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (name.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(address.sun_path, name.data(), name.size());
  return true;
}

// True when a process accepts connections on the socket `name`.
bool someone_answers(const sockaddr_un& address) {
  // When liveness cannot be checked, the socket counts as answered, so it is never removed on a
  // guess.
  int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) return true;  // cannot tell: leave it be
  // errno is saved before close can change it. Any other error, such as a refused connection to a
  // socket nobody listens on, means the socket is stale.
  int rc = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  int error = errno;
  ::close(probe);
  // A full backlog (EAGAIN) is a live door that is busy.
  return rc == 0 || error == EAGAIN || error == EINPROGRESS;
}

// Binds with owner-only permissions from the start: the mode of a socket
// file comes from the umask.
bool bind_owner_only(int fd, const sockaddr_un& address) {
  // The umask is restored at once, and bind's errno is put back for the caller, which tests it for
  // EADDRINUSE.
  mode_t old_mask = ::umask(077);
  int rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  int error = errno;
  ::umask(old_mask);
  errno = error;
  return rc == 0;
}

// Holds an exclusive lock on the current directory while a name is claimed.
class DirectoryLock {
 public:
  // The lock lasts as long as the object and is released when the descriptor closes in the
  // destructor.
  DirectoryLock() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);  // best effort: some file systems lock no directories
  }
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_;
};

SocketClaim bind_or_replace(int fd, const std::string& name, const sockaddr_un& address) {
  if (bind_owner_only(fd, address)) return SocketClaim::claimed;
  if (errno != EADDRINUSE) return SocketClaim::failed;
  if (someone_answers(address)) return SocketClaim::in_use;
  // Only a socket is ever removed: a file or directory of that name is the
  // sysop's, not a leftover of ours.
  struct stat st;
  // lstat inspects the name itself, so a symlink is never followed to what it points at.
  if (::lstat(name.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
    errno = EEXIST;
    return SocketClaim::failed;
  }
  if (::unlink(name.c_str()) != 0) return SocketClaim::failed;
  return bind_owner_only(fd, address) ? SocketClaim::claimed : SocketClaim::failed;
}

}  // namespace

// Examples: "3" gives qmart-console-3.sock, "node-7!" gives qmart-console-node7.sock, "" gives
// qmart-console-0.sock. "1-2" and "12" share a name.
std::string console_socket_name(std::string_view node) {
  std::string kept;
  for (char c : node) {
    if (std::isalnum(static_cast<unsigned char>(c))) kept += c;
  }
  if (kept.empty()) kept = "0";
  return std::string(kPrefix) + kept + std::string(kSuffix);
}

bool console_socket_node(std::string_view file_name, std::string& node) {
  // An empty middle fails here, so a name with nothing between prefix and suffix yields no node.
  if (file_name.size() <= kPrefix.size() + kSuffix.size()) return false;
  if (file_name.substr(0, kPrefix.size()) != kPrefix) return false;
  if (file_name.substr(file_name.size() - kSuffix.size()) != kSuffix) return false;
  std::string_view middle = file_name.substr(kPrefix.size(), file_name.size() - kPrefix.size() - kSuffix.size());
  for (char c : middle) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  node = middle;
  return true;
}

SocketClaim console_socket_claim(const std::string& name, ClaimedSocket& socket) {
  socket = ClaimedSocket{};
  sockaddr_un address;
  if (!address_of(name, address)) return SocketClaim::failed;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return SocketClaim::failed;

  // Held until return, covering bind, probe, unlink, chmod, lstat and listen.
  DirectoryLock lock;
  SocketClaim claim = bind_or_replace(fd, name, address);
  struct stat st;
  // lstat records the identity of the file just bound. If any step fails, the file is removed, so
  // no unlistened socket remains under the name.
  if (claim == SocketClaim::claimed &&
      (::chmod(name.c_str(), 0600) != 0 || ::lstat(name.c_str(), &st) != 0 || ::listen(fd, kListenBacklog) != 0)) {
    int error = errno;
    ::unlink(name.c_str());
    errno = error;
    claim = SocketClaim::failed;
  }
  // errno survives close, so the caller's log reports the first cause.
  if (claim != SocketClaim::claimed) {
    int error = errno;
    ::close(fd);
    errno = error;
    return claim;
  }
  socket.fd = fd;
  socket.name = name;
  socket.device = st.st_dev;
  socket.inode = st.st_ino;
  return claim;
}

void console_socket_release(ClaimedSocket& socket) {
  if (socket.fd < 0) return;
  struct stat st;
  // A file that another door has since put under the name has a different device or inode and is
  // left alone.
  if (::lstat(socket.name.c_str(), &st) == 0 && st.st_dev == socket.device && st.st_ino == socket.inode)
    ::unlink(socket.name.c_str());
  ::close(socket.fd);
  // Back to the default state with fd -1, so a second release does nothing.
  socket = ClaimedSocket{};
}

bool console_socket_peer_uid(int fd, uid_t& uid) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  uid = credentials.uid;
  return true;
}

bool console_socket_peer_allowed(int fd) {
  uid_t uid;
  // Only the same effective user or root passes; a failed credential query refuses.
  return console_socket_peer_uid(fd, uid) && (uid == ::geteuid() || uid == 0);
}
