# The two programs and what each is: for their Windows version details, and
# for the tests that read them back.
set(VORLINDAR_PROGRAMS vorlindar vorlindar-early)
set(VORLINDAR_DESCRIPTION_vorlindar "vorlindar, a text adventure")
set(VORLINDAR_DESCRIPTION_vorlindar-early "vorlindar, the early edition")
