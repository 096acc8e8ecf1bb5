#!/usr/bin/python3
"""Writes the demonstration store's distributor price list: an Ingram Micro
style CATALOG.DBF with its MAJORCAT.DBF, in the current directory.

The list is generated from the tables below with a fixed seed, so the same
files come out every time.  Run with Debian's python3 (needs python3-dbf)."""

import random
import dbf

# (number, major category name as the distributor writes it)
MAJORS = [
    ("01", "MODEMS & FAX (0100)"),
    ("02", "HARD DRIVES (0200)"),
    ("03", "PRINTERS (0300)"),
    ("04", "MONITORS"),
    ("05", "VIDEO CARDS"),
    ("06", "MEMORY (0600)"),
    ("07", "SOUND CARDS"),
    ("08", "CD-ROM DRIVES"),
    ("09", "NETWORKING"),
    ("10", "INPUT DEVICES"),
    ("11", "SOFTWARE (1100)"),
    ("12", "TAPE BACKUP"),
    ("13", "CABLES & POWER"),
    ("99", "*DELETED ITEMS"),
]

VENDORS = {
    "01": ["US ROBOTICS", "HAYES MICROCOMPUTER", "ZOOM TELEPHONICS", "PRACTICAL PERIPHERALS", "SUPRA"],
    "02": ["SEAGATE TECHNOLOGY", "CONNER PERIPHERALS", "MAXTOR", "QUANTUM", "WESTERN DIGITAL"],
    "03": ["HEWLETT-PACKARD", "EPSON AMERICA", "PANASONIC", "OKIDATA", "STAR MICRONICS"],
    "04": ["NEC TECHNOLOGIES", "SONY", "MAGNAVOX", "VIEWSONIC", "MITSUBISHI"],
    "05": ["DIAMOND MULTIMEDIA", "ATI TECHNOLOGIES", "HERCULES", "ORCHID", "NUMBER NINE"],
    "06": ["KINGSTON TECHNOLOGY", "SIMPLE TECHNOLOGY", "MICRON", "PNY"],
    "07": ["CREATIVE LABS", "MEDIA VISION", "ADVANCED GRAVIS", "TURTLE BEACH"],
    "08": ["MITSUMI", "NEC TECHNOLOGIES", "SONY", "TOSHIBA", "PLEXTOR"],
    "09": ["3COM", "NOVELL", "SMC", "INTEL", "D-LINK"],
    "10": ["LOGITECH", "MICROSOFT", "KEY TRONIC", "NORTHGATE", "KENSINGTON"],
    "11": ["MICROSOFT", "BORLAND", "SYMANTEC", "LOTUS DEVELOPMENT", "WORDPERFECT"],
    "12": ["COLORADO MEMORY", "CONNER PERIPHERALS", "IOMEGA", "EXABYTE"],
    "13": ["BELKIN", "BLACK BOX", "APC", "TRIPP LITE"],
}

PRODUCTS = {
    "01": [("14.4 DATA/FAX MODEM EXT", 189, 1.5), ("28.8 V.34 MODEM EXTERNAL", 279, 1.6),
           ("9600 V.32 MODEM INTERNAL", 149, 0.8), ("2400 BAUD MODEM INTERNAL", 49, 0.6)],
    "02": [("540MB IDE HARD DRIVE", 229, 1.4), ("1.0GB SCSI-2 HARD DRIVE", 549, 1.6),
           ("340MB IDE HARD DRIVE", 179, 1.3), ("2.1GB FAST SCSI DRIVE", 899, 1.8)],
    "03": [("24-PIN DOT MATRIX PRINTER", 219, 14.0), ("LASER PRINTER 4 PPM", 599, 22.0),
           ("INKJET PRINTER 300 DPI", 289, 9.5), ("TONER CARTRIDGE", 79, 2.0)],
    "04": [("14IN SVGA COLOR MONITOR", 279, 28.0), ("15IN FLAT SCREEN MONITOR", 399, 32.0),
           ("17IN MULTISYNC MONITOR", 749, 48.0)],
    "05": [("VLB SVGA ACCEL 2MB", 189, 1.0), ("PCI 64-BIT VIDEO 2MB", 259, 1.0),
           ("ISA SVGA CARD 1MB", 89, 0.9)],
    "06": [("4MB 72-PIN SIMM 70NS", 149, 0.2), ("1MB 30-PIN SIMM 70NS", 39, 0.1),
           ("8MB 72-PIN SIMM 60NS", 299, 0.2), ("256K CACHE KIT", 59, 0.1)],
    "07": [("16-BIT SOUND CARD", 129, 1.0), ("WAVETABLE SOUND CARD", 219, 1.1),
           ("STEREO SPEAKERS AMPLIFIED", 39, 3.5)],
    "08": [("DOUBLE SPEED CD-ROM IDE", 149, 2.5), ("QUAD SPEED CD-ROM SCSI", 299, 2.8),
           ("MULTIMEDIA UPGRADE KIT", 349, 6.0)],
    "09": [("ETHERNET CARD 16-BIT ISA", 99, 0.7), ("10BASE-T HUB 8 PORT", 249, 3.0),
           ("NETWARE LITE 5-USER", 299, 2.0)],
    "10": [("101-KEY ENHANCED KEYBOARD", 49, 3.0), ("3-BUTTON SERIAL MOUSE", 29, 0.5),
           ("TRACKBALL SERIAL/PS2", 69, 0.8)],
    "11": [("WORD PROCESSOR FOR WINDOWS", 299, 4.0), ("SPREADSHEET FOR DOS", 349, 4.5),
           ("ANTIVIRUS UTILITIES", 89, 1.5), ("C++ COMPILER PROFESSIONAL", 449, 9.0)],
    "12": [("250MB TAPE BACKUP INT", 199, 1.8), ("DAT TAPE DRIVE 2GB", 899, 3.5),
           ("QIC-80 TAPE CARTRIDGE", 24, 0.3)],
    "13": [("SERIAL CABLE DB9-DB25 6FT", 9, 0.3), ("PRINTER CABLE 10FT", 12, 0.5),
           ("2-WAY AB SWITCH BOX", 29, 1.5), ("UPS 600VA BATTERY BACKUP", 279, 24.0)],
}

SECOND_LINES = [
    "WITH 5-YEAR WARRANTY", "INCLUDES CABLES AND MANUAL", "FCC CLASS B CERTIFIED",
    "RETAIL BOX, FULL SUPPORT", "BULK PACK, NO SOFTWARE", "LIFETIME TECH SUPPORT",
    "WINDOWS AND OS/2 DRIVERS", "PLUG AND PLAY READY",
]


def main():
    rng = random.Random(1994)
    majors = dbf.Table("MAJORCAT.DBF", "MAJORCAT C(30); MAJORNUM C(2)", dbf_type="db3")
    majors.open(dbf.READ_WRITE)
    for number, name in MAJORS:
        majors.append((name, number))
    majors.close()

    catalog = dbf.Table(
        "CATALOG.DBF",
        "VENDOR C(35); PART_NO C(7); DESCRIPT1 C(31); DESCRIPT2 C(35); "
        "DEALER N(8,2); WEIGHT N(6,2); CATSUBCAT C(4); LISTPRICE N(8,2); STATUS C(1)",
        dbf_type="db3")
    catalog.open(dbf.READ_WRITE)
    part = 100000
    for number, products in PRODUCTS.items():
        for description, base, weight in products:
            for vendor in VENDORS[number]:
                part += rng.randint(7, 97)
                price = round(base * rng.uniform(0.85, 1.2), 2)
                second = rng.choice(SECOND_LINES) if rng.random() < 0.45 else ""
                catalog.append((vendor, str(part), description[:31], second, price,
                                weight, number + "%02d" % rng.randint(1, 20),
                                round(price * 1.35, 2), "A"))
    # One withdrawn product, filed by the distributor under its deleted-items class.
    catalog.append(("HAYES MICROCOMPUTER", "100001", "1200 BAUD SMARTMODEM", "DISCONTINUED",
                    19.0, 1.0, "9901", 39.0, "D"))
    catalog.close()


if __name__ == "__main__":
    main()
