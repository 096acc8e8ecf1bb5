// The category screen from which the caller picks a category to list, or
// asks for the text search (the categories themselves: category_list.h).
#pragma once

// The category loop of main-menu key 1: the category screen, the prompt,
// listing and searching, until the caller asks for the main menu.
void choose_category();

// The category screen from category `start` on (1 when out of range).  With
// more than 45 categories it pages and prompts, leaving the answer that ended
// it in door_input_buffer.
void show_categories(long& start);
