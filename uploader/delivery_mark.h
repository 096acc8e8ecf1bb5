// The mark that a batch reached the check service: <base>.SNT beside the
// batch's ZIP in the QVD directory, an empty file made the moment the
// receiver acknowledges the end of the ZIP, and flushed to disk before
// anything else happens.  A run that finds it (after a crash, a power cut or
// a failure between the upload and the archive) files the batch without
// sending it again; a run that finds none sends the batch, so a batch is
// sent at least once and, outside the moment between the receiver's
// acknowledgement and the mark, exactly once.  The mark goes last, after the
// ZIP is archived and the table and the ZIP are removed.
#pragma once

#include <string>

// The mark of the batch whose ZIP is `zip_path` ("<dir>/A5012345.ZIP" gives
// "<dir>/A5012345.SNT").
std::string delivery_mark_path(const std::string& zip_path);

bool delivery_marked(const std::string& zip_path);

// Writes the mark with as little as possible left to do when the receiver
// answers: the directory is opened beforehand.
class DeliveryMark {
 public:
  explicit DeliveryMark(const std::string& zip_path);
  ~DeliveryMark();
  DeliveryMark(const DeliveryMark&) = delete;
  DeliveryMark& operator=(const DeliveryMark&) = delete;

  // Makes the mark and flushes its directory; true once it is on disk.
  bool write();
  // True once the mark exists (flushed or not).
  bool written() const { return written_; }

 private:
  int directory_fd_ = -1;
  std::string name_;
  bool written_ = false;
};

// Removes the mark (the batch is filed) and flushes the directory.
bool remove_delivery_mark(const std::string& zip_path);
