# The game's part of the stand-in's image: GTA San Andreas 1.0 US keeps its code at
# 0x401000..0x857000, its read-only data (the method tables among it) up to 0x8A0000 and its globals
# above that, up to 0xBA8000. Three uninitialised sections hold those ranges at those addresses (the
# linker script places them first), so that the plug-in finds memory of the executable's own image
# there, as in the game; they take no room in the file. The stand-in's own code and data follow
# from 0xBB8000.
	.section .gtacode,"bxw"
	.space 0x456000
	.section .gtaro,"bw"
	.space 0x49000
	.section .gtadata,"bw"
	.space 0x318000
