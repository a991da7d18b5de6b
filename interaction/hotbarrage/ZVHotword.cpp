/*
 * Maps the hotword record's m_word to the "word" key; the cell width stays unmapped.
 */
#include "interaction/hotbarrage/ZVHotword.h"

ZV_RECORD_CLASS(ZVHotword, nullptr, zvField(&ZVHotword::m_word, "word"))
