"""What the program says, as the suites expect to read it: one copy for every suite."""

# The first box: the length asked for.
PROMPT = "List words of which length ?"
# The question before the list is written, for the usual dictionary and the length 3.
QUESTION = '2 3-letter words found !\nShuffle their index and dump to "3_letter_wordsX19.txt" ?'
# The same as the dialog driver takes it on its command line, where \n stands for a line break.
QUESTION_ARGUMENT = QUESTION.replace("\n", "\\n")
# What a start without a dictionary tells.
HINT = "Drag and drop scrabble dictionary (Unicode) on this program"

# The first lines of the failures, and the reasons the suites read in full.
UNREADABLE = "The dictionary cannot be read:"
UNWRITABLE = "The word list cannot be written:"
UNNAMABLE_REASON = ("The last letters of its name cannot be part of a file name here. Rename the dictionary so that "
                    "its name ends with letters or digits, such as words-en1.txt.")
