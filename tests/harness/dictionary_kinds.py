"""Dictionaries whose lines give wrong words, as people have them, and a right one: what each
gives for its length (the words exactly as the rules make them) and the line the question before
Yes gains for it. One copy for every suite that runs them."""

from dataclasses import dataclass

BYTE_ORDER_MARK = b"\xef\xbb\xbf"

CR_LINE_ENDS = ("The lines of the dictionary end in a CR, which counts as a letter: the words found are one letter "
                "shorter than asked. Convert the file to LF line ends, or ask for one more.")
NOT_UTF8 = ("The dictionary is not UTF-8 (Latin-1 or another code page, perhaps): its letters outside ASCII are lost, "
            "each shown as \ufffd in the words found. Open it in a text editor and save it as UTF-8.")
UTF16 = ("The dictionary is UTF-16 text (\"Unicode\" in Notepad), which nletter reads as UTF-8: the words found are "
         "not its words. Open it in a text editor and save it as UTF-8.")


@dataclass(frozen=True)
class Kind:
    name: str
    dictionary: bytes  # written as LEX19.txt: the list is 3_letter_wordsX19.txt for n = 3
    length: int
    found: int
    warning: str  # the line after the usual two, "" for a right dictionary
    written: bytes  # the list the run writes: the first run's order of two words is theirs

    def question(self):
        """The question as the box and the terminal show it, lines ended by line feeds."""
        question = (f"{self.found} {self.length}-letter words found !\n"
                    f'Shuffle their index and dump to "{self.length}_letter_wordsX19.txt" ?')
        return f"{question}\n{self.warning}" if self.warning else question

    def list_name(self):
        return f"{self.length}_letter_wordsX19.txt"


KINDS = [
    # The usual dictionary: its question is today's, to the letter.
    Kind("right", b"LEX\ncat\ndog\nbird\n", 3, 2, "", BYTE_ORDER_MARK + b"cat\ndog"),
    # Saved on Windows: asked for 3, the 2-letter words come, each with its CR.
    Kind("CR LF", b"LEX\r\nox\r\nyak\r\nemu\r\nbird\r\n", 3, 1, CR_LINE_ENDS, BYTE_ORDER_MARK + b"ox\r"),
    # Asked for what the user means, nothing comes: told all the same, from the first line.
    Kind("CR LF, none found", b"LEX\r\ncat\r\ndog\r\n", 3, 0, CR_LINE_ENDS, BYTE_ORDER_MARK),
    # The header made by another tool than the words: the words' own line ends are told.
    Kind("LF header, CR LF words, none found", b"LEX\nabcd\r\nefgh\r\n", 4, 0, CR_LINE_ENDS, BYTE_ORDER_MARK),
    Kind("CR LF header, LF words, none found", b"LEX\r\ncat\ndog\n", 5, 0, "", BYTE_ORDER_MARK),
    # A French list saved by an older tool: each accented letter becomes U+FFFD.
    Kind("Latin-1", b"LEX\nagr\xe9g\xe9\nd\xe9j\xe0\n", 6, 1, NOT_UTF8, BYTE_ORDER_MARK + "agr\ufffdg\ufffd".encode()),
    # Notepad's "Unicode": read as UTF-8, each line is its letters between zero bytes.
    Kind("UTF-16", b"\xff\xfe" + "LEX\ncat\ndog\n".encode("utf-16-le"), 7, 2, UTF16,
         BYTE_ORDER_MARK + b"\0c\0a\0t\0\n\0d\0o\0g\0"),
]
