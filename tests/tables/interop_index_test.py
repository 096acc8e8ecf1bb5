#!/usr/bin/python3
"""An index of 5,000 keys added in random order, with many duplicates, so the
tree has several levels: Perl XBase's index_dump walks it in the same order as
our index_top/index_next, and its find_eq lands where our index_seek does."""
import os
import random
import struct
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.environ["QM_BIN"], "tables_tool")
COUNT = 5000
FIELDS = "CATEGORY:C:15:0 NOMENCLA:C:35:0 COST:N:15:2"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def tree_depth(path):
    """Levels from the root to the first leaf, read straight from the pages."""
    data = open(path, "rb").read()
    page, depth = struct.unpack_from("<I", data, 0)[0], 1
    while struct.unpack_from("<I", data, page * 512 + 4)[0] != 0:
        page = struct.unpack_from("<I", data, page * 512 + 4)[0]
        depth += 1
    return depth


def compare_walks(table, categories, when):
    """Our walk, Perl XBase's index_dump and the sorted keys must agree."""
    ours = []
    for line in subprocess.run([TOOL, "index-walk", table], capture_output=True, check=True).stdout.decode().splitlines():
        record, key = line.split("\t")
        ours.append((key.rstrip(), int(record)))
    theirs = []
    dump = subprocess.run(["index_dump", table + ".NDX", "-"], capture_output=True, check=True).stdout.decode()
    for line in dump.splitlines():
        key, record = line.rsplit(None, 1)
        theirs.append((key.rstrip(), int(record)))
    expected = sorted((c.ljust(15), r) for r, c in enumerate(categories, 1))
    expected = [(k.rstrip(), r) for k, r in expected]
    check(len(theirs) == COUNT, "%s: index_dump lists %d entries" % (when, len(theirs)))
    check(ours == expected, "%s: our walk is not in key then record order" % when)
    check(theirs == ours, "%s: index_dump and our walk differ (first difference at %s)" % (
        when, next((i for i, (a, b) in enumerate(zip(theirs, ours)) if a != b), min(len(theirs), len(ours)))))
    return expected


PERL_SEEK = r'''
use XBase;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
my $cursor = $t->prepare_select_with_index($ARGV[1], "CATEGORY") or die $t->errstr;
my $index = XBase::Index->new($ARGV[1]) or die XBase::Index->errstr;
while (my $key = <STDIN>) {
  chomp $key;
  $index->prepare_select_eq($key);
  my ($found, $record) = $index->fetch;
  $cursor->find_eq($key);
  my ($category) = $cursor->fetch;
  print defined $record ? $record : -1, "|", defined $category ? $category : "", "\n";
}
'''


def main():
    rng = random.Random(1995)
    names = ["MODEMS", "MODEM CABLES", "HARD DISKS", "PRINTERS", "PRINTER INK", "SOFTWARE", "A", "ZIP DRIVES",
             "MONITORS 17IN", "MONITORS 15IN", "MEMORY", "CPU", "CASES", "FANS", "KEYBOARDS", "MICE"]
    names += ["CAT%03d" % n for n in range(40)]
    categories = [rng.choice(names[:8]) if rng.random() < 0.5 else rng.choice(names) for _ in range(COUNT)]

    with tempfile.TemporaryDirectory(prefix="qm-ndx-") as work:
        table = os.path.join(work, "QMART")
        rows = "".join("%s\tItem %d\t%d.25\n" % (c, i, i) for i, c in enumerate(categories, 1))
        subprocess.run([TOOL, "write", table, "bulk"], input=(FIELDS + "\n" + rows).encode(), check=True)
        order = list(range(1, COUNT + 1))
        rng.shuffle(order)
        keys = "".join("%d\t%s\n" % (r, categories[r - 1]) for r in order)
        subprocess.run([TOOL, "index-build", table, "15", "bulk"], input=keys.encode(), check=True)
        ndx = table + ".NDX"
        depth = tree_depth(ndx)
        check(depth >= 3, "the tree has only %d levels" % depth)

        expected = compare_walks(table, categories, "after 5,000 random inserts")

        probes = sorted(set(names)) + ["", "B", "MODEM", "MODEMS ", "CAT0", "CAT0399", "PRINTERS2", "ZZZ", "Z", "0"]
        seek_input = "".join(p + "\n" for p in probes).encode()
        ours_seek = subprocess.run([TOOL, "index-seek", table], input=seek_input, capture_output=True,
                                   check=True).stdout.decode().split()
        perl = subprocess.run(["perl", "-e", PERL_SEEK, table + ".DBF", ndx], input=seek_input, capture_output=True,
                              check=True).stdout.decode().splitlines()
        check(len(perl) == len(probes), "Perl XBase answered %d of %d seeks" % (len(perl), len(probes)))
        for probe, mine, line in zip(probes, ours_seek, perl):
            record, category = line.split("|", 1)
            check(int(mine) == int(record), "seek %r: ours %s, find_eq %s" % (probe, mine, record))
            if int(mine) > 0:
                check(category.rstrip() == categories[int(mine) - 1],
                      "seek %r: find_eq fetched %r" % (probe, category))
            first = next(((k, r) for k, r in expected if k.ljust(15) >= probe.ljust(15)[:15]), None)
            check((first[1] if first else -1) == int(mine), "seek %r: ours %s, expected %s" % (probe, mine, first))

        # Moving keys empties whole pages (categories drained to nothing) and
        # collapses interior pages; Perl XBase must still read the same order.
        moves = []
        drained = set(names[8:20])
        for r in range(1, COUNT + 1):
            if categories[r - 1] in drained or r % 5 == 0:
                new = rng.choice(names[:8] + ["NEW %d" % (r % 13)])
                moves.append("%d\t%s\t%s\n" % (r, categories[r - 1], new))
                categories[r - 1] = new
        subprocess.run([TOOL, "index-replace", table], input="".join(moves).encode(), check=True)
        compare_walks(table, categories, "after %d keys moved" % len(moves))

    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print("index_dump, find_eq and ours agree over %d keys, %d levels" % (COUNT, depth))
    return 0


if __name__ == "__main__":
    sys.exit(main())
