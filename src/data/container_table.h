// container_table.h — the driver of a table kept as member NN of a table container (a name
// with the extension "xNN"): an ".rda" table at the member's base that may grow only up to
// the next member, and that shares the container's change map when the container has one.
#pragma once

#include <memory>
#include <string>

#include "data/container.h"
#include "data/rda_table.h"

namespace telun::data {

class ContainerMemberTable : public RdaTable {
 public:
  ~ContainerMemberTable() override;
  // Creates the container when it is missing and puts the member at its end.
  static std::unique_ptr<TableFile> create(const std::string& host_path, const Structure& structure,
                                           const CreateOptions& options);
  // A member without a table header opens as a headerless table at the member's base.
  static std::unique_ptr<TableFile> open(const std::string& host_path, const Structure* structure,
                                         const OpenOptions& options);

  TableKind kind() const override { return TableKind::container_member; }

 protected:
  void adopt_header(const TableHeader& fresh) override;
  void before_growth() override;
  bool owns_change_map() const override { return false; }
  void release() override;

 private:
  ContainerMemberTable() = default;
  void reserve(const std::string& container, int member);
  void publish(int member);

  bool prefix_locked_ = false;
};

}  // namespace telun::data
