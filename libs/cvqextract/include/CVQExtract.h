/* The question-extraction libraries: libCVQExtract.so (three-answer questions)
 * and libCVQ4Extract.so (four-answer questions). Plain C interface; the game
 * links both at load time. The file format is described in ../README.md. */
#ifndef CVQEXTRACT_H
#define CVQEXTRACT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Buffer sizes the caller provides, terminating zero included. */
#define CVQ_QUESTION_SIZE 200
#define CVQ_ANSWER_SIZE 100

/* Results. On anything but CVQ_OK every buffer given is set to the empty text. */
#define CVQ_OK 0
#define CVQ_BAD_ARGUMENT 1  /* a null pointer among the arguments */
#define CVQ_NO_FILE 2       /* the file cannot be opened or read */
#define CVQ_DAMAGED 3       /* not a question file, or a length, offset or checksum is wrong */
#define CVQ_WRONG_KIND 4    /* a file of four-answer questions given to the three-answer library, or back */

/* libCVQExtract.so. Fills `question` and `answer0`..`answer2` (answer0 the
 * correct one) from the question file at `path`. Each call deals the next
 * question of a shuffled deck kept for that path: a question comes again only
 * after every question of the file has come, and never twice in a row. */
int CVExtractQuestion(const char* path, char* question, char* answer0, char* answer1, char* answer2);

/* libCVQ4Extract.so. The same for files of four-answer questions. */
int CVExtract4Question(const char* path, char* question, char* answer0, char* answer1, char* answer2,
                       char* answer3);

/* Exported by both libraries. Reseeds the library's deck shuffler and forgets
 * every deck, so that the questions dealt from here on depend only on `seed`
 * and the calls made (for simulators and tests; the cabinet never calls it and
 * the libraries then seed themselves from the system once per process). The
 * call is passed on to the next loaded library that exports the name, so one
 * call from a program linked with both seeds both. */
void CVQSetSeed(unsigned int seed);

#ifdef __cplusplus
}
#endif

#endif
